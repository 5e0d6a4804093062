// One download per base folder at a time, between windows and command lines
// alike: two transfers into one archive, or two unpackings into one tree,
// would mix their parts.
#pragma once

#include <string>

#include "base/file_io.h"

namespace qvx {

inline constexpr char kDownloadLockName[] = ".QVXmaster.zip.lock";

// Holds an exclusive advisory lock (flock) on the file ".QVXmaster.zip.lock"
// in a base folder for as long as it lives. A second download into the same
// folder does not wait: it fails at once with a reason that says why. The
// lock file stays in the folder (removing it would let a third download lock
// another file of the same name); the lock goes with the process, also when
// it is killed.
class DownloadLock {
 public:
  // Takes the lock for `folder`, a native path ending with "/", or empty for
  // the working directory. Check Held().
  explicit DownloadLock(const std::string& folder);

  bool Held() const { return file_.valid(); }
  // Why the lock is not held, as one line: "another download into this
  // folder is running", or the file's own trouble.
  const std::string& Reason() const { return reason_; }

 private:
  UniqueFd file_;
  std::string reason_;
};

}  // namespace qvx
