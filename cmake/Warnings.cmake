# Compiler warnings shared by every target of the project.
add_library(paare_warnings INTERFACE)
target_compile_options(paare_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  -Wimplicit-fallthrough)
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # MinGW-w64's g++ 12 inlines the standard library's copies (std::string's assignments,
  # std::vector's inserts) deeper than Linux's g++ 12 and then warns of overlapping or
  # out-of-bounds copies that cannot happen (GCC bugs 105329 and 107852). The Linux build keeps
  # both warnings.
  target_compile_options(paare_warnings INTERFACE -Wno-restrict -Wno-array-bounds)
endif()
if(PAARE_WERROR)
  target_compile_options(paare_warnings INTERFACE -Werror)
endif()
