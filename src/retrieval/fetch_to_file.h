// Fetching one address into one file. libcurl does the transfer inside the
// program's module (io/), which the first call loads.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "retrieval/io_failure.h"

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

// Fetches `url` (sent as UTF-8) into the file at `path` (a stored path;
// "\" counts as "/"), following up to 30 redirects, over http and https
// only. The file is created before the request; a transfer that fails
// (including an HTTP error status and a cancel) deletes it. When the file
// can't be created no request is sent and an existing file stays.
// On failure `failure`, when given, gets the cause and `err`, when given,
// one line in plain words:
//   kCancelled       "cancelled"
//   kHttpStatus      "the address was not found on the server (HTTP 404)",
//                    "the server refused the download (HTTP 403)",
//                    "the server could not answer (HTTP 503)"
//   kBadAddress      "the address is not a web address (http or https)"
//   kCannotResolve   "the server's name was not found"
//   kCannotConnect   "the server could not be reached"
//   kNoAnswer        "the server did not answer" (no connection within the
//                    connect time, or no byte within the stall time),
//                    "the server stopped sending" (once data had come)
//   kConnectionLost  "the connection broke off"
//   kTls             "the server's certificate was not accepted",
//                    "the secure connection could not be made"
//   kDiskFull/kFile  "cannot create the archive file: REASON",
//                    "cannot write the archive file: REASON"
//   kModule          "cannot load libqvxkeywords-io.so: REASON"
//   kOther           libcurl's own message, as one lower-case line
bool FetchToFile(std::u16string_view url, std::u16string_view path,
                 const FetchOptions& options = {}, IoFailure* failure = nullptr,
                 std::string* err = nullptr);

}  // namespace qvx
