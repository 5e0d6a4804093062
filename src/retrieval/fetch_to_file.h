// Fetching one address into one file. libcurl does the transfer inside the
// program's module (io/), which the first call loads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qvx {

// Where a transfer stands, as the progress callback sees it.
struct TransferProgress {
  std::int64_t received = 0;    // bytes of the reply body stored so far
  std::int64_t total = -1;      // the body's announced length; -1: unknown
  double bytes_per_second = 0;  // average rate of the transfer so far
};

// What a transfer may be told beyond its address. The program sets only
// the progress callback; tests point it at their own certificate authority
// and shorten the time limits.
struct FetchOptions {
  std::string ca_file;                // extra trusted certificates (PEM); empty: system's
  long stall_seconds = 60;            // abort below 1 byte/s for this long
  long connect_timeout_seconds = 60;  // connecting and the TLS handshake together
  // Called on every piece of the body and at least once a second meanwhile,
  // from connecting on; returning false cancels the transfer at once.
  std::function<bool(const TransferProgress&)> on_progress;
};

// Loads the module and starts libcurl's global state once per run; a failed
// start is tried again by the next call. False, with `err` set when given,
// when the module can't be loaded ("cannot load libqvxkeywords-io.so: ...")
// or the network layer can't be started.
bool StartNetwork(std::string* err = nullptr);

// Releases libcurl's global state at program end, if a download has started
// it; loads nothing.
void StopNetworkIfStarted();

// Fetches `url` into the file at `path` (a stored path; "\" counts as "/"),
// following redirects. The file is created before the request; a transfer
// that fails (including an HTTP error status and a cancel) deletes it. When
// the file can't be created no request is sent and an existing file stays.
// On failure `err`, when given, gets one line in plain words: "HTTP status
// 404", "cancelled", "no space left on device", libcurl's own message
// ("could not resolve host: ...", the certificate problem, the time-out), or
// "cannot load libqvxkeywords-io.so: ..." when the module can't be loaded.
bool FetchToFile(std::u16string_view url, std::u16string_view path,
                 const FetchOptions& options = {}, std::string* err = nullptr);

}  // namespace qvx
