# Cross-building the Windows game with Debian's MinGW-w64 compiler for 64-bit Windows (the posix
# thread model, which std::thread and std::mutex need). The programs are linked statically, so
# paare.exe runs with nothing beside it; tests run under wine64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_prefix x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_prefix}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_prefix}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_prefix}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_prefix})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs run under Wine. Debian keeps its launcher off the PATH.
find_program(PAARE_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(PAARE_WINE wine64)
if(PAARE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${PAARE_WINE})
endif()
