// The download command of qvxkeywords-cli: the window's Download without the
// refresh, with progress on standard error.
#pragma once

#include <string>

#include "settings/settings.h"

namespace qvx {

// Fetches ArchiveUrl into the base folder and unpacks it there, making the
// base folder itself when it is missing. Progress goes to standard error
// (none when `quiet`); SIGINT, SIGTERM and SIGHUP cancel. Returns the exit
// status: kDone, or kFailed after one line that says why.
int RunDownload(const Settings& settings, const std::string& settings_file, bool quiet);

}  // namespace qvx
