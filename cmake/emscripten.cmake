# Building the browser's game with Debian's Emscripten (WebAssembly and JavaScript). Debian's
# toolchain file does the work; this one adds what Debian's Node.js setup needs.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# Emscripten's JavaScript optimiser, run at every link, needs the acorn module that Debian keeps
# under /usr/share/nodejs, which a Node.js other than Debian's own does not look in.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_C_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
