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

# The time that packed files carry: the release date at midnight, UTC. The packing script prefers
# SOURCE_DATE_EPOCH and then the time of the checkout's commit (cmake/pack_zip.cmake).
execute_process(COMMAND date -u -d "${PAARE_RELEASE_DATE}" +%s
  OUTPUT_VARIABLE PAARE_RELEASE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# paare_zip_command(VARIABLE ZIP STAGE FILE...): sets VARIABLE to the command that packs the FILEs
# of the folder STAGE into ZIP, the same bytes from every build (see cmake/pack_zip.cmake): for
# the COMMAND of a custom command.
function(paare_zip_command variable zip stage)
  list(JOIN ARGN "," files)
  set(${variable}
    ${CMAKE_COMMAND} -DZIP=${zip} -DSTAGE=${stage} -DFILES=${files}
      -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DRELEASE_EPOCH=${PAARE_RELEASE_EPOCH}
      -P ${PROJECT_SOURCE_DIR}/cmake/pack_zip.cmake
    PARENT_SCOPE)
endfunction()
