// Skipping a test the machine can't run. CI must never pass a test it did
// not run, so under CI=true the same is a failure.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace qvx::test {

// Whether the tests run in CI (the CI variable is "true", as CI services and
// .ci/run set it).
inline bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string_view(ci) == "true";
}

}  // namespace qvx::test

// Skips the running test, saying why; under CI=true it fails instead.
// Returns from the test body either way.
#define QVX_SKIP_OR_FAIL_IN_CI(message)                            \
  do {                                                             \
    if (::qvx::test::InCi()) {                                     \
      GTEST_FAIL() << "cannot run here, and CI=true: " << message; \
    }                                                              \
    GTEST_SKIP() << message;                                       \
  } while (false)
