// qvxkeywords-cli: the window's commands for scripts, over the same core.
#pragma once

#include <QStringList>

namespace qvx {

// Runs the command line `arguments` (the program's name first) and returns
// the exit status: 0 done; 1 failed, or for diff differences found; 2 bad
// usage, or for diff trouble. Results go to standard output or the -o file;
// progress, warnings and the one line of an error go to standard error.
int RunCli(const QStringList& arguments);

}  // namespace qvx
