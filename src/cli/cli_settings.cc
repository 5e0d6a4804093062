#include "cli/cli_settings.h"

#include "base/path_parts.h"
#include "cli/cli_messages.h"
#include "settings/settings_file.h"

namespace qvx {

std::u16string AsBaseFolder(std::u16string folder) {
  if (!folder.empty() && !IsPathSeparator(folder.back())) folder += u'/';
  return folder;
}

bool LoadCliSettings(const CliRequest& request, Settings& settings) {
  SettingsFile file;
  const std::string name =
      request.settings_file ? request.settings_file->toStdString() : kSettingsFileName;
  if (!file.OpenReadOnly(name) && request.settings_file) {
    PrintLine(QStringLiteral("cannot read the settings file '%1'").arg(*request.settings_file));
    return false;
  }
  ReadSettings(file, settings);
  file.Close();
  if (request.folder) settings.BaseFolder = AsBaseFolder(request.folder->toStdU16String());
  if (request.url) settings.ArchiveUrl = request.url->toStdU16String();
  return true;
}

}  // namespace qvx
