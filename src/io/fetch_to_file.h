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

// The table's fetch_to_file: what it does, and its failures, are written
// at retrieval/fetch_to_file.h (FetchToFile). `url` is UTF-8, `name` a
// file-system name; libcurl's failures come down to the few causes of
// QvxIoFailure here, each with its own plain line.
bool FetchToFile(const char* url, const std::string& name, const QvxIoFetchOptions& options,
                 QvxIoFailure* failure, std::string* err);

}  // namespace qvx::io
