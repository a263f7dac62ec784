# Packs files into a zip that comes out byte for byte the same from every build of one commit,
# whatever the build's folder, clock, time zone, user or umask:
# - every entry carries one time: SOURCE_DATE_EPOCH when it is set, else the time of the commit
#   the source tree is checked out at, else the release date (a tree without its history);
# - every entry carries the permissions rw-r--r-- (programs rwxr-xr-x), not the umask's;
# - the entries come in the order of their names, with no folder entries and no owner or extra
#   time fields (zip -X), their times written as UTC.
# Usage: cmake -DZIP=OUT.zip -DSTAGE=FOLDER -DFILES=a,b,... -DSOURCE_DIR=TREE
#              -DRELEASE_EPOCH=SECONDS -P pack_zip.cmake
foreach(variable ZIP STAGE FILES SOURCE_DIR RELEASE_EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "pack_zip.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(zip_program zip)
if(NOT zip_program)
  message(FATAL_ERROR "zip is missing (Debian package zip)")
endif()

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  # The commit's time, where the source tree is a checkout of its own (not a folder that happens
  # to lie inside another repository).
  execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(NOT failed)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
    if(top STREQUAL source)
      execute_process(COMMAND git -C ${SOURCE_DIR} log -1 --format=%ct
        OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch ${RELEASE_EPOCH})
endif()

string(REPLACE "," ";" files "${FILES}")
list(SORT files)
foreach(file IN LISTS files)
  set(path ${STAGE}/${file})
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing")
  endif()
  if(file MATCHES "\\.exe$")
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  else()
    file(CHMOD ${path} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  endif()
  execute_process(COMMAND touch -h -d @${epoch} ${path} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(REMOVE ${ZIP})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TZ=UTC ${zip_program} -X -D -q ${ZIP} ${files}
  WORKING_DIRECTORY ${STAGE} COMMAND_ERROR_IS_FATAL ANY)
