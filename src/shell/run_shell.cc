#include "shell/run_shell.h"

#include <QApplication>
#include <memory>

#include "retrieval/fetch_to_file.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "shell/main_window.h"

namespace qvx {

int RunShell() {
  ShellState state;
  SettingsFile settings_file;
  LoadSettings(settings_file, state.settings);

  auto window = std::make_unique<MainWindow>(state);
  window->Start();
  QApplication::exec();

  SaveSettings(settings_file, state.settings, window->Geometry());
  window.reset();
  settings_file.Close();
  StopNetwork();
  return 0;
}

}  // namespace qvx
