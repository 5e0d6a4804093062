// The entry of qvxkeywords-cli.
#include <QString>
#include <QStringList>
#include <csignal>

#include "base/utf8_locale.h"
#include "cli/run_cli.h"

int main(int argc, char** argv) {
  // Unpacking needs a UTF-8 character type. No QCoreApplication: nothing
  // here needs an event loop, and arguments decode as UTF-8 on their own.
  qvx::UseUtf8Locale();
  // A write beyond the file size limit fails like a full disk (the output
  // file keeps its old content) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return qvx::RunCli(arguments);
}
