#include "retrieval/download_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qvx {

namespace {

// "No such file or directory" as the rest of a line.
std::string Lowered(std::string text) {
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  return text;
}

}  // namespace

DownloadLock::DownloadLock(const std::string& folder) : name_(folder + kDownloadLockName) {
  // Never through a link: the lock file is made in the folder itself.
  UniqueFd file(::open(name_.c_str(),
                       O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
  if (!file.valid()) {
    // Where the lock file can't be made, neither can the archive.
    reason_ = std::string("cannot create the archive file: ") + Lowered(std::strerror(errno));
    return;
  }
  if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    reason_ = errno == EWOULDBLOCK ? kAnotherDownload
                                   : std::string("cannot lock ") + kDownloadLockName + ": " +
                                         Lowered(std::strerror(errno));
    return;
  }
  // The holder before us removes the file as it ends; a lock on a file that
  // is no longer under the name locks nobody else out.
  struct stat held {
  }, named{};
  if (::fstat(file.get(), &held) != 0 || ::lstat(name_.c_str(), &named) != 0 ||
      held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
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
