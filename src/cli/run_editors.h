// The commands of qvxkeywords-cli that serve editors: an editor file written
// alone ("syntax FORMAT", "completion FORMAT"), install and uninstall.
#pragma once

#include "cli/command_line.h"
#include "settings/settings.h"

namespace qvx {

// Writes the editor file of the request (its syntax format or its other
// editor file) for the keywords below the base folder to standard output or
// -o. The exit status; a file that can't be made is one line and 1.
int RunEditorFile(const CliRequest& request, const Settings& settings);

// Installs for the request's editors (every editor found when none is
// named) from the keywords below the base folder, one line per file on
// standard output. 1 when a foreign file stood in a place, a file could not
// be written or no source could be read.
int RunInstall(const CliRequest& request, const Settings& settings);

// Removes what install wrote, one line per file. Needs no sources.
int RunUninstall(const CliRequest& request);

}  // namespace qvx
