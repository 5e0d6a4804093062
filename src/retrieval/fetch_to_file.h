// Fetching one address into one file with libcurl.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// What a transfer may be told beyond its address. The program always uses
// the defaults; tests point it at their own certificate authority and
// shorten the stall limit.
struct FetchOptions {
  std::string ca_file;      // extra trusted certificates (PEM); empty: system's
  long stall_seconds = 60;  // abort below 1 byte/s for this long
};

// Starts libcurl's global state once per run; a failed start is tried again
// by the next call. Returns whether the network layer is usable.
bool StartNetwork();

// Releases libcurl's global state at program end.
void StopNetwork();

// Fetches `url` into the file at `path` (a stored path; "\" counts as "/"),
// following redirects. The file is created before the request; a transfer
// that fails (including an HTTP error status) deletes it. When the file can't
// be created no request is sent and an existing file stays.
bool FetchToFile(std::u16string_view url, std::u16string_view path,
                 const FetchOptions& options = {});

}  // namespace qvx
