#include "base/file_io.h"

#include <fcntl.h>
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

bool IsRegularFile(int fd, struct stat* info) {
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (info != nullptr) *info = status;
  return true;
}

UniqueFd OpenRegularFile(const std::string& name, int flags, mode_t mode, struct stat* info) {
  UniqueFd file(::open(name.c_str(), flags | O_CLOEXEC, mode));
  if (file.valid() && !IsRegularFile(file.get(), info)) file.Reset();
  return file;
}

std::string ReadWholeFile(int fd, bool* complete) {
  std::string bytes;
  char buffer[64 * 1024];
  off_t offset = 0;
  for (;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
    if (n < 0 && errno == EINTR) continue;
    if (complete != nullptr) *complete = n >= 0;
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    offset += n;
  }
}

}  // namespace qvx
