// How a fuzz target reports a finding: a message, then abort, which both
// libFuzzer and the replay runner treat as a crash.
#ifndef PEXOLIN_FUZZ_FUZZ_CHECK_H_
#define PEXOLIN_FUZZ_FUZZ_CHECK_H_

#include <cstdio>
#include <cstdlib>

#define FUZZ_REQUIRE(condition, what)                                                 \
  do {                                                                                \
    if (!(condition)) {                                                               \
      std::fprintf(stderr, "%s:%d: %s (%s)\n", __FILE__, __LINE__, what, #condition); \
      std::abort();                                                                   \
    }                                                                                 \
  } while (false)

#endif  // PEXOLIN_FUZZ_FUZZ_CHECK_H_
