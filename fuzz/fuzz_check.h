// What every harness needs to state a property: a check that stops the run
// with a message (libFuzzer then saves the input that broke it).
#ifndef TALLYHAWK_FUZZ_FUZZ_CHECK_H
#define TALLYHAWK_FUZZ_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                         \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (0)

#endif
