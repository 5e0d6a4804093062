// Fetching one address into one file with libcurl; inside the module only.
#pragma once

#include <string>

#include "io/io_table.h"

namespace qvx::io {

// Starts libcurl's global state once per run; a failed start is tried again
// by the next call. Returns whether the network layer is usable.
bool StartNetwork();

// Releases libcurl's global state at program end.
void StopNetwork();

// Fetches `url` (UTF-8) into the file `name` (a file-system name), following
// up to 30 redirects over http and https only. The file is created before the
// request; a transfer that fails (an HTTP error status and a cancel included)
// deletes it. When the file can't be created no request is sent and an
// existing file stays. On failure `err`, when given, gets one line: "HTTP
// status 404", "cancelled", "no space left on device", or libcurl's own
// message ("could not resolve host: ...", the certificate problem, the
// time-out).
bool FetchToFile(const char* url, const std::string& name, const QvxIoFetchOptions& options,
                 std::string* err);

}  // namespace qvx::io
