// Why a fetch or an unpacking failed, typed, so that a front end picks the
// next step it offers without reading the failure line.
#pragma once

namespace qvx {

enum class FailureCause {
  kOther,           // none of the below
  kCancelled,       // the progress callback stopped it: the user's own choice
  kBadAddress,      // not a web address (http, https) the transfer can use
  kCannotResolve,   // the server's name is not known
  kCannotConnect,   // the server refused the connection or can't be reached
  kNoAnswer,        // no connection, or no data, within the time limits
  kConnectionLost,  // the reply broke off
  kTls,             // the secure connection: its handshake or the certificate
  kHttpStatus,      // the server answered with an error status
  kDiskFull,        // no space left on the device, or over the quota
  kFile,            // a file could not be made or written, for another reason
  kNotZip,          // the file is no ZIP archive, or a damaged one
  kModule,          // the program's module could not be loaded
  kBusy,            // another download into the same folder is running
};

struct IoFailure {
  FailureCause cause = FailureCause::kOther;
  long http_status = 0;  // with kHttpStatus: the status, such as 404
};

}  // namespace qvx
