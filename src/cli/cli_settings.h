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

// Reads the settings as the window does, never writing or locking the file,
// then applies --folder and --url. False, after saying so, when a settings
// file named with --settings can't be read; a missing QVXbasic.ini gives the
// defaults.
bool LoadCliSettings(const CliRequest& request, Settings& settings);

}  // namespace qvx
