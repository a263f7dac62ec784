# Fails when a source file outside the machine's own hosts includes the system's display, input
# or sound headers, so that only the hosts touch the machine:
# - SDL's video, event or audio headers (or an umbrella header that brings them in) only in
#   platform/host/sdl/, in the minimal SDL program that the start-up benchmark compares the
#   game with, and in the SDL host's own tests (tests/*/sdl_*_linux_test.cpp);
# - the Windows API's headers only in platform/host/windows/, in the Windows halves of the store and
#   of the layer's file services, and in the tests of the Windows build alone (*_windows_test.cpp,
#   tests/windows_host/, the Windows half of the tests' own system services, the Windows game's
#   test tools in tests/windows/); and never in a file that includes platform/win/winapi.h, which stands
#   in for them with the same names;
# - Emscripten's headers only in platform/host/web/, in the browser's half of the store, in the
#   tests of the browser's build alone (*_web_test.cpp, tests/web_host/, its tests' entry point)
#   and in its benchmark (bench/web_*.cpp).
# The source folders only: build trees (with their Wine prefixes and copies of other projects'
# sources) hold many thousands of files that are none of the project's own.
set(sources "")
foreach(folder app assets bench display fuzz game highscore install platform tests)
  file(GLOB_RECURSE found RELATIVE ${ROOT}
    ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.hpp ${ROOT}/${folder}/*.cpp ${ROOT}/${folder}/*.cc
    ${ROOT}/${folder}/*.c)
  list(APPEND sources ${found})
endforeach()
set(sdl_offenders "")
set(windows_offenders "")
set(web_offenders "")
set(windows_headers
  "windows|winbase|winuser|wingdi|windef|winnt|winerror|wincodec|wincodecsdk|mmsystem|mmeapi"
  "|timeapi|objbase|ole2|oleauto|combaseapi|unknwn|shellapi|shlobj|shlwapi|commctrl|commdlg"
  "|dwmapi|uxtheme|winreg|winsock2|ws2tcpip|processthreadsapi|fileapi|synchapi|wtypes")
string(JOIN "" windows_headers ${windows_headers})
foreach(source IN LISTS sources)
  if(NOT source MATCHES "^platform/host/sdl/" AND NOT source STREQUAL "bench/sdl_reference.cpp"
     AND NOT source MATCHES "^tests/.*/sdl_[a-z_]*_linux_test\\.cpp$")
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](SDL2/)?SDL(_video|_events|_audio|_ttf|_render|_syswm)?\\.h[>\"]")
    if(lines)
      list(APPEND sdl_offenders "${source}: ${lines}")
    endif()
  endif()
  file(STRINGS ${ROOT}/${source} both REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"](platform/win/winapi\\.h|[Ww]indows\\.h)[>\"]")
  list(LENGTH both count)
  if(count GREATER 1)
    list(APPEND windows_offenders "${source}: both platform/win/winapi.h and <windows.h>")
  endif()
  if(NOT source MATCHES "^platform/host/windows/"
     AND NOT source STREQUAL "platform/store/store_windows.cpp"
     AND NOT source STREQUAL "platform/win/system_windows.cpp"
     AND NOT source MATCHES "^tests/.*_windows_test\\.cpp$"
     AND NOT source STREQUAL "tests/support/system_windows.cpp"
     AND NOT source MATCHES "^tests/windows/[a-z_]*\\.cpp$"
     AND NOT source MATCHES "^tests/windows_host/")
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]([Ww]indows|(${windows_headers}))\\.[hH][>\"]")
    if(lines)
      list(APPEND windows_offenders "${source}: ${lines}")
    endif()
  endif()
  if(NOT source MATCHES "^platform/host/web/"
     AND NOT source STREQUAL "platform/store/store_web.cpp"
     AND NOT source MATCHES "^tests/.*_web_test\\.cpp$"
     AND NOT source MATCHES "^tests/web_host/"
     AND NOT source STREQUAL "tests/support/web_main.cpp"
     AND NOT source MATCHES "^bench/web_[a-z_]*\\.cpp$")
    file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]emscripten(/[a-z_]+)?\\.h[>\"]")
    if(lines)
      list(APPEND web_offenders "${source}: ${lines}")
    endif()
  endif()
endforeach()
if(sdl_offenders)
  list(JOIN sdl_offenders "\n" text)
  message(FATAL_ERROR "SDL video, event or audio headers included outside platform/host/sdl/:\n${text}")
endif()
if(windows_offenders)
  list(JOIN windows_offenders "\n" text)
  message(FATAL_ERROR "Windows API headers included outside the Windows host and the Windows halves:\n${text}")
endif()
if(web_offenders)
  list(JOIN web_offenders "\n" text)
  message(FATAL_ERROR "Emscripten's headers included outside the browser's host and the browser's halves:\n${text}")
endif()
message(STATUS "only platform/host/sdl/ includes SDL's video, event and audio headers, only the Windows halves the Windows API's, only the browser's halves Emscripten's")
