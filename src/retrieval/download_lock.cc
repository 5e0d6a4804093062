#include "retrieval/download_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error_text.h"

namespace qvx {

DownloadLock::DownloadLock(const std::string& folder) : name_(folder + kDownloadLockName) {
  // Never through a link: the lock file is made in the folder itself.
  UniqueFd file(::open(name_.c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!file.valid()) {
    // Where the lock file can't be made, neither can the archive.
    if (errno == ENOSPC || errno == EDQUOT) cause_ = FailureCause::kDiskFull;
    reason_ = std::string("cannot create the archive file: ") + ErrnoText(errno);
    return;
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) cause_ = FailureCause::kBusy;
    reason_ = errno == EWOULDBLOCK
                  ? kAnotherDownload
                  : std::string("cannot lock ") + kDownloadLockName + ": " + ErrnoText(errno);
    return;
  }
  // The holder before us removes the file as it ends; a lock on a file that
  // is no longer under the name locks nobody else out.
  struct stat held {
  }, named{};
  if (::fstat(file.get(), &held) != 0 || ::lstat(name_.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
    cause_ = FailureCause::kBusy;
    reason_ = kAnotherDownload;
    return;
  }
  file_ = std::move(file);
}

DownloadLock::~DownloadLock() {
  // Removed while still locked, so that no one locks the old file after us.
  if (file_.valid()) ::unlink(name_.c_str());
}

}  // namespace qvx
