# AddressSanitizer and UndefinedBehaviorSanitizer for the whole build tree.
if(PAARE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# A fuzzing build (clang): coverage for libFuzzer and the address and undefined-behaviour checks
# on all code, so that the fuzzers see every branch of the readers.
if(PAARE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
