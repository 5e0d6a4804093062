/*
 * Picks a settings file, reads it and lays the command line over it. LoadCliSettings works in a
 * fixed order: the file, a relative base folder put below the launcher's folder, then --folder or
 * the install record, then --url, so a later source replaces an earlier one. Finding no file is no
 * error, but a file that can't be opened ends the load before the overrides are applied.
 */
#include "cli/cli_settings.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/path_parts.h"
#include "base/text_codec.h"
#include "cli/cli_messages.h"
#include "editors/install_record.h"
#include "settings/settings_file.h"

namespace qvx {

namespace {

// Tests existence, not permission to read: an unreadable file is still picked, and LoadCliSettings
// then reports it instead of passing on to another.
bool Exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// A stored path that names its folder from the root ("/…", or "\…" as the
// window stores it).
bool IsAbsoluteStored(std::u16string_view path) {
  return !path.empty() && IsPathSeparator(path.front());
}

}  // namespace

std::u16string AsBaseFolder(std::u16string folder) {
  // Empty stays empty, since a separator alone would name the root; "src" becomes "src/" and
  // "src/" is kept.
  if (!folder.empty() && !IsPathSeparator(folder.back())) folder += u'/';
  return folder;
}

std::string LauncherSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  std::string folder;
  if (config != nullptr && config[0] == '/') {
    folder = config;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    folder = std::string(home) + "/.config";
  } else {
    return {};
  }
  return folder + "/qvxkeywords/" + kSettingsFileName;
}

std::string FindSettingsFile() {
  if (Exists(kSettingsFileName)) return kSettingsFileName;
  const std::string launcher = LauncherSettingsFile();
  if (!launcher.empty() && Exists(launcher)) return launcher;
  return {};
}

bool LoadCliSettings(CliRequest& request, Settings& settings) {
  namespace fs = std::filesystem;
  const std::string name =
      request.settings_file ? request.settings_file->toStdString() : FindSettingsFile();
  // FindSettingsFile gives the bare file name for the working directory, so a different, non-empty
  // name can only be the launcher's. A file named by --settings doesn't count, even if it is the
  // same one.
  const bool launchers = !request.settings_file && !name.empty() && name != kSettingsFileName;
  std::error_code ignored;
  const QString shown = QString::fromStdString(
      name.empty() ? std::string() : fs::absolute(name, ignored).lexically_normal().string());
  if (!name.empty()) {
    SettingsFile file;
    std::string err;
    if (!file.OpenReadOnly(name, &err)) {
      PrintLine(QStringLiteral("cannot read the settings file '%1': %2")
                    .arg(shown, QString::fromStdString(err)));
      return false;
    }
    ReadSettings(file, settings);
    // The settings are already read by now, so a failing close is reported but doesn't fail the
    // command.
    if (!file.Close(&err)) PrintLine(QString::fromStdString(err));
    request.settings_file = QString::fromStdString(name);
  }
  if (request.verbose) {
    if (name.empty()) {
      const std::string launcher = LauncherSettingsFile();
      PrintLine(launcher.empty()
                    ? QStringLiteral("no settings file ('./%1' is missing): the defaults")
                          .arg(QLatin1String(kSettingsFileName))
                    : QStringLiteral("no settings file (neither './%1' nor '%2' exists): the "
                                     "defaults")
                          .arg(QLatin1String(kSettingsFileName), QString::fromStdString(launcher)));
    } else {
      PrintLine(QStringLiteral("settings from '%1'").arg(shown));
    }
  }
  // The launcher's window runs in the launcher's folder: a relative base
  // folder there is relative to that folder.
  if (launchers && !IsAbsoluteStored(settings.BaseFolder)) {
    // With the file in /home/u/.config/qvxkeywords, a base folder "src/" becomes
    // "/home/u/.config/qvxkeywords/src/", and an empty one becomes that folder itself.
    const QString folder = QString::fromStdString(fs::path(name).parent_path().string());
    settings.BaseFolder = AsBaseFolder(folder.toStdU16String()) + settings.BaseFolder;
  }
  if (request.folder) {
    settings.BaseFolder = AsBaseFolder(request.folder->toStdU16String());
  } else if (name.empty()) {
    // No settings file: the folder the editors were installed from, so a
    // user who ran install with --folder once needs it no more.
    std::string no_home;
    // The text in no_home is not shown: without user folders there is no record to ask, and the
    // base folder stays as it was.
    const std::optional<UserFolders> folders = UserFoldersFromEnvironment(&no_home);
    const std::optional<std::string> recorded =
        folders ? RecordedBaseFolder(*folders) : std::nullopt;
    if (recorded) {
      settings.BaseFolder = AsBaseFolder(FromUtf8(*recorded));
      if (request.verbose) {
        PrintLine(QStringLiteral("base folder '%1', from the record of what install wrote")
                      .arg(QString::fromStdString(*recorded)));
      }
    }
  }
  if (request.url) settings.ArchiveUrl = request.url->toStdU16String();
  return true;
}

}  // namespace qvx
