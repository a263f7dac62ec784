# Packs files into a zip that comes out byte for byte the same from every build of one commit,
# whatever the build's folder, clock, time zone, user or umask:
# - every entry carries one time, the one EPOCH_FILE holds (cmake/source_time.cmake writes it:
#   SOURCE_DATE_EPOCH when it is set, else the time of the checkout's commit, else the release
#   date);
# - every entry carries the permissions rw-r--r-- (programs rwxr-xr-x), not the umask's;
# - the entries come in the order of their names, with no folder entries and no owner or extra
#   time fields (zip -X), their times written as UTC.
# Usage: cmake -DZIP=OUT.zip -DSTAGE=FOLDER -DFILES=a,b,... -DEPOCH_FILE=FILE -P pack_zip.cmake
foreach(variable ZIP STAGE FILES EPOCH_FILE)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "pack_zip.cmake needs -D${variable}=...")
  endif()
endforeach()
find_program(zip_program zip)
if(NOT zip_program)
  message(FATAL_ERROR "zip is missing (Debian package zip)")
endif()

file(READ ${EPOCH_FILE} epoch)
string(STRIP "${epoch}" epoch)
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "${EPOCH_FILE} holds no time")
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
