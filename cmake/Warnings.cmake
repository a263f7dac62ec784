# Compiler warnings shared by every target of the project.
add_library(paare_warnings INTERFACE)
target_compile_options(paare_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual -Wnull-dereference
  -Wimplicit-fallthrough)
if(WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # MinGW-w64's g++ 12 inlines the standard library's copies (std::string's assignments,
  # std::vector's inserts) deeper than Linux's g++ 12 and then warns of overlapping,
  # out-of-bounds or over-long copies that cannot happen (GCC bugs 105329, 107852 and their
  # kin). The Linux build keeps these warnings.
  target_compile_options(paare_warnings INTERFACE
    -Wno-restrict -Wno-array-bounds -Wno-stringop-overread -Wno-stringop-overflow)
endif()
if(PAARE_WERROR)
  target_compile_options(paare_warnings INTERFACE -Werror)
endif()
