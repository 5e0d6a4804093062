// Reading one interpreter source file.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// A source file's bytes, held in one block of memory that grows in place
// while the file is read, so a file takes about its own size and is never
// copied into a second buffer. Move-only.
class SourceBytes {
 public:
  SourceBytes() = default;
  SourceBytes(SourceBytes&& other) noexcept;
  SourceBytes& operator=(SourceBytes&& other) noexcept;
  ~SourceBytes();

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }

 private:
  friend std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path);

  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;  // bytes mapped at data_
};

// Opens the existing regular file at `path` (a stored path; "\" counts as
// "/"), reads its bytes up to the end, the first zero byte or the first failed
// read, and closes it. Empty when the file can't be opened for reading
// (missing, a folder, unreadable) or its bytes can't be held in memory.
std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path);

}  // namespace qvx
