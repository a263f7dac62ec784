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

set(PAARE_WEB_HOST_JS ${PROJECT_SOURCE_DIR}/platform/host/web/web_host.js)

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
