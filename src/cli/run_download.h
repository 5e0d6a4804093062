// The download command of qvxkeywords-cli: the window's Download without the
// refresh, with progress on standard error.
#pragma once

#include <string>

#include "settings/settings.h"

namespace qvx {

// Fetches ArchiveUrl into the base folder and unpacks it there, making the
// base folder itself when it is missing, and lets the editors install set
// up follow (RunDownloadCommand). Progress goes to standard error (none when
// `quiet`); SIGINT, SIGTERM and SIGHUP cancel the transfer or the unpacking,
// or keep the editors as they were when they come before the follow; a
// follow that has begun runs to its end, and the run then counts as done.
// Returns the exit status: kDone, or kFailed after the lines that say why
// (InterruptScope::Caught() then tells a stop by a signal).
int RunDownload(const Settings& settings, const std::string& settings_file, bool quiet);

}  // namespace qvx
