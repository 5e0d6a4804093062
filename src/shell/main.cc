// The program entry: --help and --version, or the window.
#include <QApplication>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "base/utf8_locale.h"
#include "shell/run_shell.h"
#include "shell/shell_strings.h"

namespace {
bool HasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  // The usual two options answer on the terminal, without a display; any
  // other argument is refused rather than opening a window nobody asked for.
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(qvx::kUsage, stdout);
      return 0;
    }
    if (arg == "--version") {
      std::printf("qvxkeywords %s\n", QVX_VERSION);
      return 0;
    }
  }
  if (argc > 1) {
    std::fprintf(stderr, "qvxkeywords: unknown argument '%s'\n%s", argv[1], qvx::kUsage);
    return 2;
  }
  // Without a display Qt would abort with its own message.
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", qvx::kNoDisplay);
    return 1;
  }
  // A write beyond the file size limit must fail like a full disk (the
  // partial file is removed, the settings file keeps its old bytes) instead
  // of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  // No argument reaches Qt.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  // After QApplication, which sets the locale from the environment itself:
  // the extraction needs a UTF-8 LC_CTYPE.
  qvx::UseUtf8Locale();
  return qvx::RunShell();
}
