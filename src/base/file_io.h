// Small POSIX file helpers shared by the settings file, the source reader,
// the download and the extraction: an owned file descriptor, opening a
// regular file, one read loop and a write that takes every byte or reports
// failure.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace qvx {

// Owns one open file descriptor and closes it when it goes out of scope.
class UniqueFd {
 public:
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { Close(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(std::exchange(other.fd_, -1));
    return *this;
  }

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

// Whether `fd` is open on a regular file (not a folder, FIFO, device or
// socket). `info`, when given, receives the file's status.
bool IsRegularFile(int fd, struct stat* info = nullptr);

// Opens `name` with `flags` (O_CLOEXEC is added; `mode` is used with
// O_CREAT) and keeps the descriptor only when it stands on a regular file.
// Invalid when the open fails or something else stands there. `info`, when
// given, receives the file's status.
UniqueFd OpenRegularFile(const std::string& name, int flags, mode_t mode = 0,
                         struct stat* info = nullptr);

class FileBytes;

// Reads the regular file open at `fd` from its start to its end, or with
// `stop_at_zero` up to its first zero byte; the file position is left alone.
// A failed read ends it early, and `complete`, when given, then says false.
// nullopt when the bytes can't be held in memory.
std::optional<FileBytes> ReadFileBytes(int fd, bool stop_at_zero, bool* complete = nullptr);

// A file's bytes, held in one block of memory that grows in place
// while the file is read, so a file takes about its own size and is never
// copied into a second buffer. Move-only.
class FileBytes {
 public:
  FileBytes() = default;
  FileBytes(FileBytes&& other) noexcept;
  FileBytes& operator=(FileBytes&& other) noexcept;
  ~FileBytes();

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  friend std::optional<FileBytes> ReadFileBytes(int fd, bool stop_at_zero, bool* complete);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // bytes mapped at data_
};

}  // namespace qvx
