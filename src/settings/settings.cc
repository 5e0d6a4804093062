/*
 * Moves the settings between the record in memory and the entries of the settings file, and builds
 * the source paths. Reading leaves the source names as the file has them; RecomposePaths turns
 * them into full paths, and saving cuts them back to their file part.
 */
#include "settings/settings.h"

#include "base/path_parts.h"
#include "settings/settings_file.h"
#include "settings/source_layout.h"

namespace qvx {

void LoadSettings(SettingsFile& file, Settings& settings) {
  file.Open(kSettingsFileName);
  ReadSettings(file, settings);
}

void ReadSettings(const SettingsFile& file, Settings& settings) {
  // A fresh record supplies the fallbacks, so a missing entry resets its field instead of keeping
  // what `settings` held before.
  const Settings defaults;
  settings.MainX = file.ReadNumber(u"MainX", defaults.MainX);
  settings.MainY = file.ReadNumber(u"MainY", defaults.MainY);
  settings.MainW = file.ReadNumber(u"MainW", defaults.MainW);
  settings.MainH = file.ReadNumber(u"MainH", defaults.MainH);
  settings.BaseFolder = file.ReadText(u"Folder", defaults.BaseFolder);
  settings.SubFolder = file.ReadText(u"Sub folder", defaults.SubFolder);
  settings.MainSource = file.ReadText(u"Main", defaults.MainSource);
  settings.FunctionsSource = file.ReadText(u"Functions", defaults.FunctionsSource);
  settings.CommandsSource = file.ReadText(u"Commands", defaults.CommandsSource);
  settings.ArchiveUrl = file.ReadText(u"HTTP file", defaults.ArchiveUrl);
}

void SaveSettings(SettingsFile& file, Settings& settings, const WindowGeometry& window) {
  settings.MainX = window.x;
  settings.MainY = window.y;
  settings.MainW = window.width;
  settings.MainH = window.height;
  file.WriteNumber(u"MainX", settings.MainX);
  file.WriteNumber(u"MainY", settings.MainY);
  file.WriteNumber(u"MainW", settings.MainW);
  file.WriteNumber(u"MainH", settings.MainH);
  file.WriteText(u"Folder", settings.BaseFolder);
  file.WriteText(u"Sub folder", settings.SubFolder);
  // The field may hold a full path after RecomposePaths; the folders have their own entries, so
  // only the file name is stored.
  file.WriteText(u"Main", FilePart(settings.MainSource));
  file.WriteText(u"Functions", FilePart(settings.FunctionsSource));
  file.WriteText(u"Commands", FilePart(settings.CommandsSource));
  file.WriteText(u"HTTP file", settings.ArchiveUrl);
}

// Changes each path in place, so the previous folder is lost and only the file part carries over
// to the new one.
void RecomposePaths(Settings& settings) {
  for (std::u16string* path :
       {&settings.MainSource, &settings.CommandsSource, &settings.FunctionsSource}) {
    *path = ComposeSourcePath(settings.BaseFolder, settings.SubFolder, *path);
  }
}

}  // namespace qvx
