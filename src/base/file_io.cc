#include "base/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

namespace qvx {

namespace {

// The first block mapped for a file; it doubles whenever it is full. Only the
// pages that the file's bytes reach are ever touched, so a small file costs
// little whatever the block's size.
constexpr std::size_t kFirstCapacity = 256 * 1024;

// Bytes asked of each read: small enough that the search for a zero byte
// runs over data still in the cache.
constexpr std::size_t kReadSize = 256 * 1024;

}  // namespace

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

FileBytes::FileBytes(FileBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

FileBytes& FileBytes::operator=(FileBytes&& other) noexcept {
  if (this != &other) {
    FileBytes old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

FileBytes::~FileBytes() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

std::optional<FileBytes> ReadFileBytes(int fd, bool stop_at_zero, bool* complete) {
  // The file's size is not trusted for the buffer: a file can hold far more
  // than its text when a zero byte comes early, and it can change while it is
  // read. The block is an anonymous mapping that grows with mremap, which
  // moves pages instead of copying them: memory stays near the text's size.
  FileBytes bytes;
  void* block =
      ::mmap(nullptr, kFirstCapacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (block == MAP_FAILED) return std::nullopt;
  bytes.data_ = static_cast<char*>(block);
  bytes.capacity_ = kFirstCapacity;
  for (;;) {
    if (bytes.size_ == bytes.capacity_) {
      if (bytes.capacity_ > SIZE_MAX / 2) return std::nullopt;
      void* grown = ::mremap(bytes.data_, bytes.capacity_, bytes.capacity_ * 2, MREMAP_MAYMOVE);
      if (grown == MAP_FAILED) return std::nullopt;  // too large to hold: cannot be read
      bytes.data_ = static_cast<char*>(grown);
      bytes.capacity_ *= 2;
      // A large source fills huge pages where the system offers them: a
      // page fault per 2 MiB instead of per 4 KiB. Only a hint.
      ::madvise(bytes.data_, bytes.capacity_, MADV_HUGEPAGE);
    }
    char* at = bytes.data_ + bytes.size_;
    const std::size_t room = std::min(kReadSize, bytes.capacity_ - bytes.size_);
    const ssize_t n = ::pread(fd, at, room, static_cast<off_t>(bytes.size_));
    if (n < 0 && errno == EINTR) continue;
    if (complete != nullptr) *complete = n >= 0;
    if (n <= 0) break;  // the end, or a failed read, ends the bytes
    const void* zero = stop_at_zero ? std::memchr(at, 0, static_cast<std::size_t>(n)) : nullptr;
    if (zero != nullptr) {
      bytes.size_ += static_cast<std::size_t>(static_cast<const char*>(zero) - at);
      break;
    }
    bytes.size_ += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace qvx
