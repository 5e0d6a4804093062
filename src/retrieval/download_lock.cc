#include "retrieval/download_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>

namespace qvx {

DownloadLock::DownloadLock(const std::string& folder) {
  const std::string name = folder + kDownloadLockName;
  // Never through a link: the lock file is made in the folder itself.
  UniqueFd file(::open(name.c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!file.valid()) {
    reason_ =
        std::string("cannot make the lock file ") + kDownloadLockName + ": " + std::strerror(errno);
    return;
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    reason_ = errno == EWOULDBLOCK
                  ? "another download into this folder is running"
                  : std::string("cannot lock ") + kDownloadLockName + ": " + std::strerror(errno);
    return;
  }
  file_ = std::move(file);
}

}  // namespace qvx
