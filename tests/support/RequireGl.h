#pragma once
// Render tests need a GL context. Where none can be made they skip, so a
// developer without GL can still run the rest; CI sets RACER_REQUIRE_GL=1,
// and there a missing context fails them instead, because they are how we
// know the game draws. (A failure, not a skip that exits non-zero: ctest
// reports anything that prints a skip as skipped.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace racertest {

inline bool GlRequired() {
  const char* v = std::getenv("RACER_REQUIRE_GL");
  return v && *v && std::strcmp(v, "0") != 0;
}

}  // namespace racertest

// Use where a test would return for want of GL; `why` is streamed.
#define RACER_SKIP_WITHOUT_GL(why)                                   \
  do {                                                               \
    if (racertest::GlRequired()) {                                   \
      FAIL() << why << " (RACER_REQUIRE_GL is set: GL is required)"; \
    }                                                                \
    GTEST_SKIP() << why;                                             \
  } while (0)

// The same rule for the other devices a test machine provides in software
// (SDL's virtual game controllers): CI requires them with RACER_REQUIRE_GL.
#define RACER_SKIP_WITHOUT_DEVICE(why) RACER_SKIP_WITHOUT_GL(why)
