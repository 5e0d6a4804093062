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
  std::string err;
  // Without --settings a missing ./QVXbasic.ini means the defaults; one far
  // too large is an error all the same.
  if (!file.OpenReadOnly(name, &err) && (request.settings_file || err == kSettingsFileTooLarge)) {
    PrintLine(QStringLiteral("cannot read the settings file '%1': %2")
                  .arg(QString::fromStdString(name), QString::fromStdString(err)));
    return false;
  }
  ReadSettings(file, settings);
  file.Close();
  if (request.folder) settings.BaseFolder = AsBaseFolder(request.folder->toStdU16String());
  if (request.url) settings.ArchiveUrl = request.url->toStdU16String();
  return true;
}

}  // namespace qvx
