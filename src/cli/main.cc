// The entry of qvxkeywords-cli.
#include <QString>
#include <QStringList>
#include <csignal>
#include <cstdio>
#include <string>

#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "cli/cli_strings.h"
#include "cli/run_cli.h"
#include "cli/write_output.h"

int main(int argc, char** argv) {
  // Unpacking needs a UTF-8 character type. No QCoreApplication: nothing
  // here needs an event loop, and arguments decode as UTF-8 on their own.
  qvx::UseUtf8Locale();
  // A write beyond the file size limit fails like a full disk (the output
  // file keeps its old content) instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) {
    // Text that is not UTF-8 would come back from the decoding with U+FFFD
    // in place of its bad bytes, and a file name so changed names another
    // file: such an argument is refused instead.
    const std::string bytes = argv[i];
    if (i > 0 && qvx::ToUtf8(qvx::FromUtf8(bytes)) != bytes) {
      std::fprintf(stderr, "%s: argument %d is not UTF-8 text: '%s' (see %s --help)\n",
                   qvx::kCliName, i, qvx::EscapeControls(qvx::ToUtf8(qvx::FromUtf8(bytes))).c_str(),
                   qvx::kCliName);
      return 2;
    }
    arguments << QString::fromStdString(bytes);
  }
  return qvx::RunCli(arguments);
}
