# The libFuzzer build: every object instrumented for coverage under ASan and
# UBSan; only the targets in fuzz/ link the fuzzer's own main.
if(TALLYHAWK_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TALLYHAWK_BUILD_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  if(NOT TALLYHAWK_SANITIZE STREQUAL "")
    message(FATAL_ERROR "TALLYHAWK_BUILD_FUZZ brings its own sanitizers; leave TALLYHAWK_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
