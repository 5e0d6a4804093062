// Test entry for the command-line tests: QProcess runs the program under a
// QCoreApplication. Proxies from the environment are bypassed for the
// program too, since every server the tests use is on this machine. The
// program gets a throwaway home folder: no settings file of the user's is
// read, and a download brings the editors installed there to the new
// keywords, never the user's.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "support/temp_dir.h"

int main(int argc, char** argv) {
  setenv("no_proxy", "*", 1);
  setenv("NO_PROXY", "*", 1);
  const qvx::test::TempDir home;
  setenv("HOME", home.path().c_str(), 1);
  unsetenv("XDG_DATA_HOME");
  unsetenv("XDG_CONFIG_HOME");
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
