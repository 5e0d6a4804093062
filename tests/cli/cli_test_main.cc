// Test entry for the command-line tests: QProcess runs the program under a
// QCoreApplication. Proxies from the environment are bypassed for the
// program too, since every server the tests use is on this machine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("no_proxy", "*", 1);
  setenv("NO_PROXY", "*", 1);
  testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
