# Compiler warnings shared by every target of the project.
add_library(paare_warnings INTERFACE)
target_compile_options(paare_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  -Wimplicit-fallthrough)
if(PAARE_WERROR)
  target_compile_options(paare_warnings INTERFACE -Werror)
endif()
