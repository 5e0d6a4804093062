// Small POSIX file helpers shared by the settings file, the source reader,
// the download and the extraction: an owned file descriptor and a write that
// takes every byte or reports failure.
#pragma once

#include <cstddef>

namespace qvx {

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

  // Closes what it holds (errors ignored) and takes `fd` instead.
  void Reset(int fd = -1) {
    Close();
    fd_ = fd;
  }

  // Closes the descriptor now. False when close() reported an error (the
  // data may not have reached the file); true when there was nothing open.
  bool Close();

 private:
  int fd_;
};

// Writes all `size` bytes at the file's current position, going on after
// partial writes and interrupted calls. Returns the number of bytes written,
// which is less than `size` only when a write failed (disk full, size limit).
std::size_t WriteAll(int fd, const char* data, std::size_t size);

}  // namespace qvx
