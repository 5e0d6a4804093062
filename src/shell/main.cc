// The program entry: start-up, the command loop and shutdown.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "retrieval/fetch_to_file.h"
#include "retrieval/utf8_locale.h"
#include "shell/main_window.h"
#include "shell/settings.h"
#include "shell/settings_file.h"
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

int main(int /*argc*/, char** argv) {
  // Without a display Qt would abort with its own message.
  if (!HasDisplay()) {
    std::fprintf(stderr, "%s\n", qvx::kNoDisplay);
    return 1;
  }
  // The program takes no arguments, so none reach Qt either.
  int qt_argc = 1;
  char* qt_argv[] = {argv[0], nullptr};
  QApplication app(qt_argc, qt_argv);
  // After QApplication, which sets the locale from the environment itself:
  // the extraction needs a UTF-8 LC_CTYPE.
  qvx::UseUtf8Locale();

  qvx::ShellState state;
  qvx::SettingsFile settings_file;
  qvx::LoadSettings(settings_file, state.settings);

  auto window = std::make_unique<qvx::MainWindow>(state);
  window->Start();
  QApplication::exec();

  qvx::SaveSettings(settings_file, state.settings, window->Geometry());
  window.reset();
  settings_file.Close();
  qvx::StopNetwork();
  return 0;
}
