# Removes the files that "cmake --install" listed in MANIFEST, and the folders of paare's own
# that this leaves empty (libexec/paare, share/paare, share/doc/paare). Shared folders such as
# share/applications stay, and so does every player's game folder with its top-ten list.
# The manifest names the files without DESTDIR: an installation staged under DESTDIR is removed
# with the same DESTDIR set.
# Usage: [DESTDIR=...] cmake -DMANIFEST=BUILD/install_manifest.txt -P uninstall.cmake
if(NOT MANIFEST OR NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing. It is written by "
                      "\"cmake --install\" of the same build directory.")
endif()

file(STRINGS "${MANIFEST}" installed)
set(own_folders)
set(failed)
foreach(listed IN LISTS installed)
  if(NOT IS_ABSOLUTE "${listed}")
    continue()
  endif()
  set(path "$ENV{DESTDIR}${listed}")
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
      list(APPEND failed "${path} (a folder, left in place)")
      continue()
    endif()
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      list(APPEND failed "${path}")
    endif()
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  get_filename_component(folder_name "${folder}" NAME)
  if(folder_name STREQUAL "paare")
    list(APPEND own_folders "${folder}")
  endif()
endforeach()

list(REMOVE_DUPLICATES own_folders)
foreach(folder IN LISTS own_folders)
  file(GLOB left "${folder}/*" "${folder}/.*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    message(STATUS "Removing ${folder}")
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()

if(failed)
  list(JOIN failed "\n  " failed_text)
  message(FATAL_ERROR "Could not remove:\n  ${failed_text}")
endif()
