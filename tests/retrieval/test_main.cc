// The retrieval tests run as the program does: LC_CTYPE switched to UTF-8 at
// start. Proxies from the environment are bypassed, since every server the
// tests talk to is on this machine.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/utf8_locale.h"

int main(int argc, char** argv) {
  qvx::UseUtf8Locale();
  setenv("no_proxy", "*", 1);
  setenv("NO_PROXY", "*", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
