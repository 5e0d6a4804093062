#include "keywords/read_source_text.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "base/file_io.h"
#include "base/native_path.h"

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

SourceBytes::SourceBytes(SourceBytes&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

SourceBytes& SourceBytes::operator=(SourceBytes&& other) noexcept {
  if (this != &other) {
    SourceBytes old(std::move(*this));
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

SourceBytes::~SourceBytes() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away as no
  // regular file, and the flag changes nothing for a regular file.
  const UniqueFd file = OpenRegularFile(NativePath(path), O_RDONLY | O_NONBLOCK);
  if (!file.valid()) return std::nullopt;

  // The file's size is not trusted for the buffer: a file can hold far more
  // than its text when a zero byte comes early, and it can change while it is
  // read. The block is an anonymous mapping that grows with mremap, which
  // moves pages instead of copying them: memory stays near the text's size.
  SourceBytes bytes;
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
    const ssize_t n = ::read(file.get(), at, room);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or a failed read, ends the text
    const void* zero = std::memchr(at, 0, static_cast<std::size_t>(n));
    if (zero != nullptr) {
      bytes.size_ += static_cast<std::size_t>(static_cast<const char*>(zero) - at);
      break;
    }
    bytes.size_ += static_cast<std::size_t>(n);
  }
  return bytes;
}

}  // namespace qvx
