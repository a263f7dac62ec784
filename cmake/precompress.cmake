# Writes FILE.gz and FILE.br beside FILE, for web servers that hand out a file's precompressed
# form to a browser that takes it (nginx's gzip_static and brotli_static, Apache's rewrite rules,
# ./play --web): gzip -9 without the file's name and time, brotli at its best quality. Both are
# the same bytes from every build of the same file.
# Usage: cmake -DFILE=PATH -P precompress.cmake
if(NOT DEFINED FILE)
  message(FATAL_ERROR "precompress.cmake needs -DFILE=...")
endif()
find_program(gzip_program gzip)
find_program(brotli_program brotli)
if(NOT gzip_program OR NOT brotli_program)
  message(FATAL_ERROR "precompressing the site needs gzip and brotli (Debian packages gzip, brotli)")
endif()
execute_process(COMMAND ${gzip_program} -9 -n -c ${FILE} OUTPUT_FILE ${FILE}.gz
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip failed on ${FILE}")
endif()
execute_process(COMMAND ${brotli_program} -q 11 -c ${FILE} OUTPUT_FILE ${FILE}.br
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "brotli failed on ${FILE}")
endif()
