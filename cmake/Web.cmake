# What every program built for the browser needs (the game and its test programs).
#
# - C++ exceptions (the form library reports a picture it cannot load with one);
# - Asyncify: where the game's code waits (its message loop, the pair effect's pauses, a message
#   box, a picture the browser decodes), it is suspended and the browser goes on; it resumes
#   where it waited. Its stack of suspended calls gets room for the deepest of them;
# - memory that grows as pictures need it, and the file system in memory that holds the game's
#   folder (web_host.js keeps it in IndexedDB);
# - the browser's side of the host (web_host.js), in front of the program's own code;
# - no data below 64 KiB: the Windows functions take a number below that where a name may stand
#   (a resource's id), which no pointer is on Windows, and WebAssembly's memory starts at 0.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
# WebAssembly's SIMD and bulk memory operations, which every engine the game is tested in runs
# (Chromium, Firefox, WebKit): the frame's composition is copies and fills of pixel rows.
add_compile_options(-msimd128 -mbulk-memory)
add_link_options(-msimd128 -mbulk-memory)

set(PAARE_WEB_HOST_JS ${PROJECT_SOURCE_DIR}/platform/host/web/web_host.js)

# The fonts the game's text is drawn with: Liberation Sans, the font that stands in for Arial on
# Linux too (Debian's fonts-liberation, with python3-fonttools and python3-brotli to make the
# page's WOFF2 subsets of them: install/web/web_fonts.py).
set(PAARE_WEB_FONT_DIR /usr/share/fonts/truetype/liberation)
set(PAARE_WEB_FONT_NAMES LiberationSans-Regular LiberationSans-Bold)
set(PAARE_WEB_FONT_SOURCES)
set(PAARE_WEB_FONTS)
foreach(font ${PAARE_WEB_FONT_NAMES})
  if(NOT EXISTS ${PAARE_WEB_FONT_DIR}/${font}.ttf)
    message(FATAL_ERROR "${PAARE_WEB_FONT_DIR}/${font}.ttf is missing: install Debian's fonts-liberation")
  endif()
  list(APPEND PAARE_WEB_FONT_SOURCES ${PAARE_WEB_FONT_DIR}/${font}.ttf)
  list(APPEND PAARE_WEB_FONTS ${PROJECT_BINARY_DIR}/fonts/${font}.woff2)
endforeach()
execute_process(COMMAND /usr/bin/python3 -c "import fontTools.ttLib, brotli"
  RESULT_VARIABLE paare_fonttools_missing OUTPUT_QUIET ERROR_QUIET)
if(paare_fonttools_missing)
  message(FATAL_ERROR "The page's fonts need Debian's python3-fonttools and python3-brotli")
endif()

function(paare_web_program target)
  target_link_options(${target} PRIVATE
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sGLOBAL_BASE=65536
    -sENVIRONMENT=web
    -sFILESYSTEM=1
    # Quoted: the checkout's folder may have a space in its path.
    "SHELL:--pre-js \"${PAARE_WEB_HOST_JS}\"")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PAARE_WEB_HOST_JS})
endfunction()
