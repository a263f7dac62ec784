# Writes the time that packed files carry to OUT, as seconds since 1970, and rewrites the file
# only when the time changed, so that what depends on it is packed anew exactly then:
# SOURCE_DATE_EPOCH when it is set, else the time of the commit the source tree is checked out
# at, else RELEASE_EPOCH (a tree without its history). Run at every build (paare_source_time).
# Usage: cmake -DOUT=FILE -DSOURCE_DIR=TREE -DRELEASE_EPOCH=SECONDS -P source_time.cmake
foreach(variable OUT SOURCE_DIR RELEASE_EPOCH)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "source_time.cmake needs -D${variable}=...")
  endif()
endforeach()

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

set(old "")
if(EXISTS ${OUT})
  file(READ ${OUT} old)
endif()
if(NOT old STREQUAL "${epoch}\n")
  file(WRITE ${OUT} "${epoch}\n")
endif()
