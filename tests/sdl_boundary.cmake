# Fails when a source file outside platform/host/sdl* includes SDL's video, event or audio headers
# (or an umbrella header that brings them in), so that only the SDL host touches the machine. The
# one other exception is the minimal SDL program that the start-up benchmark compares the game
# with.
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/*.h ${ROOT}/*.hpp ${ROOT}/*.cpp ${ROOT}/*.cc ${ROOT}/*.c)
set(offenders "")
foreach(source IN LISTS sources)
  if(source MATCHES "^(build|\\.git)" OR source MATCHES "^platform/host/sdl"
     OR source STREQUAL "bench/sdl_reference.cpp")
    continue()
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL(_video|_events|_audio|_ttf|_render|_syswm)?\\.h[>\"]")
  if(lines)
    list(APPEND offenders "${source}: ${lines}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "SDL video, event or audio headers included outside platform/host/sdl*:\n${text}")
endif()
message(STATUS "only platform/host/sdl* includes SDL's video, event and audio headers")
