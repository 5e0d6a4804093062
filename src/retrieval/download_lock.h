// One download per base folder at a time, between windows and command lines
// alike: two transfers into one archive, or two unpackings into one tree,
// would mix their parts.
#pragma once

#include <string>

#include "base/file_io.h"
#include "retrieval/io_failure.h"

namespace qvx {

inline constexpr char kDownloadLockName[] = ".QVXmaster.zip.lock";
inline constexpr char kAnotherDownload[] = "another download into this folder is running";

// Holds an exclusive advisory lock (flock) on the file ".QVXmaster.zip.lock"
// in a base folder for as long as it lives, and removes the file at its end.
// A second download into the same folder does not wait: it fails at once
// with a reason that says why. The lock goes with the process, also when it
// is killed (the file then stays behind, unlocked, and is taken again).
class DownloadLock {
 public:
  // Takes the lock for `folder`, a native path ending with "/", or empty for
  // the working directory. Check Held().
  explicit DownloadLock(const std::string& folder);
  ~DownloadLock();
  DownloadLock(const DownloadLock&) = delete;
  DownloadLock& operator=(const DownloadLock&) = delete;

  bool Held() const { return file_.valid(); }
  // Why the lock is not held, as one line: "another download into this
  // folder is running", or the file's own trouble.
  const std::string& Reason() const { return reason_; }
  // The same, typed: kBusy for another download, kDiskFull or kFile for the
  // file's own trouble.
  FailureCause Cause() const { return cause_; }

 private:
  std::string name_;
  UniqueFd file_;
  std::string reason_;
  FailureCause cause_ = FailureCause::kFile;
};

}  // namespace qvx
