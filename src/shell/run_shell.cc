#include "shell/run_shell.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "retrieval/fetch_to_file.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "shell/caret_blink_limit.h"
#include "shell/main_window.h"
#include "shell/quit_signals.h"
#include "shell/shell_strings.h"

namespace qvx {

namespace {

// What the run stores, for an end that never comes back to RunShell: when the
// display connection breaks, the window system's layer reports it and calls
// exit() from inside the event loop. The settings are then written from here,
// with the geometry last seen and everything else as it stands in memory.
SettingsFile* unsaved_file = nullptr;
const Settings* unsaved_settings = nullptr;

// The window is gone by the time the settings are written: a failure is one
// line on standard error.
void CloseSettingsFile(SettingsFile& file) {
  std::string err;
  if (!file.Close(&err)) std::fprintf(stderr, "qvxkeywords: %s\n", err.c_str());
}

void SaveAtExit() {
  if (unsaved_file == nullptr || unsaved_settings == nullptr) return;
  Settings settings = *unsaved_settings;
  const WindowGeometry last{settings.MainX, settings.MainY, settings.MainW, settings.MainH};
  SaveSettings(*unsaved_file, settings, last);
  CloseSettingsFile(*unsaved_file);
  unsaved_file = nullptr;
  unsaved_settings = nullptr;
}

}  // namespace

int RunShell() {
  // From here on SIGTERM, SIGHUP and SIGINT wait for the event loop instead
  // of ending the process with the run's settings unsaved.
  QuitSignals::Install();
  ShellState state;
  SettingsFile settings_file;
  LoadSettings(settings_file, state.settings);
  unsaved_file = &settings_file;
  unsaved_settings = &state.settings;
  static const bool registered = std::atexit(SaveAtExit) == 0;
  (void)registered;

  state.second_window = settings_file.HeldElsewhere();
  auto window = std::make_unique<MainWindow>(state);
  const CaretBlinkLimit caret_blink_limit;
  {
    QuitSignals quit_signals;
    QObject::connect(&quit_signals, &QuitSignals::Received, window.get(), &MainWindow::RequestQuit);
    // A second window reads the settings but leaves the file to the first,
    // so what is changed in it is lost: it says so at once. A settings file
    // that could not be locked is still written at the end; the user is told
    // that a second instance would not be kept out.
    std::u16string notice;
    if (settings_file.HeldElsewhere()) {
      notice = kSettingsHeldElsewhere;
    } else if (const int lock_error = settings_file.LockError(); lock_error != 0) {
      notice = SettingsLockWarning(lock_error);
    }
    window->Start(notice);
    QApplication::exec();
  }  // a signal from now on finds nobody reading: shutdown goes on undisturbed

  unsaved_file = nullptr;
  unsaved_settings = nullptr;
  SaveSettings(settings_file, state.settings, window->Geometry());
  window.reset();
  CloseSettingsFile(settings_file);
  StopNetworkIfStarted();
  return 0;
}

}  // namespace qvx
