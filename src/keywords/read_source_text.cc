#include "keywords/read_source_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/file_io.h"
#include "base/native_path.h"

namespace qvx {

namespace {

// Windows-1252 for 0x80-0x9F. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same value,
// as Windows decodes them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// The file's bytes up to the end, the first zero byte or the first failed
// read, whichever comes first.
std::string ReadUpToZero(int fd, size_t size_hint) {
  std::string bytes;
  bytes.reserve(size_hint);
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    const void* zero = std::memchr(buffer, 0, static_cast<size_t>(n));
    if (zero != nullptr) {
      bytes.append(buffer, static_cast<size_t>(static_cast<const char*>(zero) - buffer));
      break;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  return bytes;
}

}  // namespace

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[i] = (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
  }
  return text;
}

std::optional<std::u16string> ReadSourceText(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away below,
  // and it changes nothing for a regular file.
  UniqueFd file(::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.get() < 0) return std::nullopt;
  struct stat info;
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const std::string bytes = ReadUpToZero(file.get(), static_cast<size_t>(info.st_size));
  return DecodeWindows1252(bytes);
}

}  // namespace qvx
