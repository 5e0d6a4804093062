// The smallest Qt Core program: what `qvxkeywords-cli --version` is held
// against. It prints a version as the command line does and ends.
#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::puts("1.0.0");
  return 0;
}
