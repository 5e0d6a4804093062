// The help of qvxkeywords-cli, made from the command and option table, the
// editors' rows and the output formats' rows.
#pragma once

#include <optional>
#include <string>

#include "cli/command_line.h"

namespace qvx {

// The whole help, or with `command` that command's own: its synopsis, what
// it does, the options it takes and, for the commands that take one, the
// formats or editors.
std::string HelpText(std::optional<CliCommand> command);

}  // namespace qvx
