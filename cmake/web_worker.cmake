# Writes the service worker of the browser's site: TEMPLATE with the version, the files it keeps
# (FILES, names relative to SITE, and the site's own address "./") and the name of its cache,
# which holds the version and the first 16 hexadecimal digits of a SHA-256 over the files' names
# and contents, so that every change of the site makes a cache of its own.
# Usage: cmake -DSITE=DIR -DFILES=a,b,... -DVERSION=V -DTEMPLATE=sw.js.in -DOUT=sw.js
#              -P web_worker.cmake
foreach(variable SITE FILES VERSION TEMPLATE OUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "web_worker.cmake needs -D${variable}=...")
  endif()
endforeach()
string(REPLACE "," ";" files "${FILES}")
list(SORT files)
set(summary "")
set(quoted "\"./\"")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} digest)
  string(APPEND summary "${file} ${digest}\n")
  string(APPEND quoted ",\n  \"${file}\"")
endforeach()
string(SHA256 site_hash "${summary}")
string(SUBSTRING "${site_hash}" 0 16 PAARE_SITE_HASH)
set(PROJECT_VERSION ${VERSION})
set(PAARE_SITE_CACHED "\n  ${quoted}\n")
configure_file(${TEMPLATE} ${OUT} @ONLY)
