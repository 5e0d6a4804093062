// The settings a command of qvxkeywords-cli works with: the window's
// settings file, read only, and what the command line overrides.
#pragma once

#include <string>

#include "cli/command_line.h"
#include "settings/settings.h"

namespace qvx {

// A folder named on the command line is a folder: it gets the separator
// that the folder chooser would have given it.
std::u16string AsBaseFolder(std::u16string folder);

// The settings file the window keeps when the desktop launcher starts it:
// $XDG_CONFIG_HOME/qvxkeywords/QVXbasic.ini, where only an absolute
// XDG_CONFIG_HOME counts and ~/.config stands in for it otherwise. "" when
// neither variable gives a folder.
std::string LauncherSettingsFile();

// The settings file a command reads without --settings: ./QVXbasic.ini when
// it exists, else the launcher's (LauncherSettingsFile()) when that exists;
// "" when neither does.
std::string FindSettingsFile();

// Reads the settings as the window does, never writing or locking the file,
// then applies --folder and --url. The file is the one --settings names,
// else FindSettingsFile()'s; `request.settings_file` is set to the file read
// (unset when there was none), so what runs next sees the same one. A
// relative base folder in the launcher's file is taken below the launcher's
// folder, where that window runs. Without --folder and without a settings
// file, the base folder is the one install's record notes for the
// installed editors, when there is one. With --verbose, one line on standard error
// says which file was read. False, after saying so, when the file can't be
// read; no file at all gives the defaults.
bool LoadCliSettings(CliRequest& request, Settings& settings);

}  // namespace qvx
