#include "base/file_io.h"

#include <unistd.h>

#include <cerrno>

namespace qvx {

bool UniqueFd::Close() {
  if (fd_ < 0) return true;
  const int fd = fd_;
  fd_ = -1;
  // On Linux the descriptor is released even when close() fails, so it is
  // never retried; an EINTR here still means the file was closed.
  return ::close(fd) == 0 || errno == EINTR;
}

std::size_t WriteAll(int fd, const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;  // nothing taken and no error: don't spin
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace qvx
