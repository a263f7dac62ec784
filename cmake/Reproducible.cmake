# What makes two builds of one commit give the same bytes, wherever and whenever they run.
#
# Paths: __FILE__ (in the standard library's and our assertions) names source files relative to
# the source tree, not by the folder the tree was checked out in. Debug information keeps its
# full paths for debuggers; a distribution's build maps them too (Debian's dpkg-buildflags pass
# -ffile-prefix-map), or asks for it with PAARE_MAP_SOURCE_PATHS: dpkg leaves its mapping out for
# a folder whose path holds a space, which CMake passes on whole.
option(PAARE_MAP_SOURCE_PATHS "Name the source folder as . in the debug information too" OFF)
add_compile_options(-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
if(PAARE_MAP_SOURCE_PATHS)
  add_compile_options("-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.")
endif()

# Windows programs: MinGW's linker writes the time of linking into the program's header unless
# told not to; the header then says 0, as the programs of many other reproducible builds do.
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()

# The time that packed files carry, written at every build to PAARE_SOURCE_TIME_FILE, which
# changes only when the time does (cmake/source_time.cmake): SOURCE_DATE_EPOCH, else the time of
# the checkout's commit, else the release date at midnight, UTC. A zip that depends on it is
# packed anew with each commit, though nothing it holds changed.
execute_process(COMMAND date -u -d "${PAARE_RELEASE_DATE}" +%s
  OUTPUT_VARIABLE PAARE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
set(PAARE_SOURCE_TIME_FILE ${PROJECT_BINARY_DIR}/source-time)
add_custom_target(paare_source_time
  COMMAND ${CMAKE_COMMAND} -DOUT=${PAARE_SOURCE_TIME_FILE} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
          -DRELEASE_EPOCH=${PAARE_RELEASE_EPOCH} -P ${PROJECT_SOURCE_DIR}/cmake/source_time.cmake
  BYPRODUCTS ${PAARE_SOURCE_TIME_FILE}
  VERBATIM)

# paare_zip_command(VARIABLE ZIP STAGE FILE...): sets VARIABLE to the command that packs the FILEs
# of the folder STAGE into ZIP, the same bytes from every build (see cmake/pack_zip.cmake): for
# the COMMAND of a custom command, which DEPENDS on ${PAARE_SOURCE_TIME_FILE}, in a target that
# depends on paare_source_time.
function(paare_zip_command variable zip stage)
  list(JOIN ARGN "," files)
  set(${variable}
    ${CMAKE_COMMAND} -DZIP=${zip} -DSTAGE=${stage} -DFILES=${files}
      -DEPOCH_FILE=${PAARE_SOURCE_TIME_FILE} -P ${PROJECT_SOURCE_DIR}/cmake/pack_zip.cmake
    PARENT_SCOPE)
endfunction()
