#include "settings/settings_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "base/error_text.h"
#include "base/text_codec.h"

namespace qvx {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Keys match ignoring the case of A-Z only; every other byte must be equal.
bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view TrimTrailingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

std::string_view TrimLeadingBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}

bool WriteAllAt(int fd, std::string_view bytes) {
  return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, bytes.data(), bytes.size()) == bytes.size();
}

// Makes the regular file open at `fd` hold exactly `bytes` and gets them to
// the disk.
bool PutContent(int fd, std::string_view bytes) {
  return WriteAllAt(fd, bytes) && ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 &&
         fdatasync(fd) == 0;
}

// Replaces the content of the regular file open at `fd` (for reading and
// writing) by `content`, in place: the file keeps its inode, so a symbolic
// link to it, its owner and mode, and the lock held on it stay valid. The
// space for the larger of the old and the new content is reserved first, so
// a full disk or a file size limit stops the write before any byte has
// changed; should a write fail all the same (an I/O error), the old bytes are
// put back. Returns whether the file holds `content`; otherwise it holds its
// old bytes.
// The settings file's whole content; what can't be held reads as nothing.
std::string WholeText(int fd) {
  const std::optional<FileBytes> bytes = ReadFileBytes(fd, /*stop_at_zero=*/false);
  return bytes ? std::string(bytes->view()) : std::string();
}

// Returns 0, or the errno of what failed.
int ReplaceContent(int fd, std::string_view content) {
  bool complete = false;
  errno = 0;
  const std::optional<FileBytes> old = ReadFileBytes(fd, /*stop_at_zero=*/false, &complete);
  if (!old || !complete) return errno != 0 ? errno : EIO;  // what would be put back is unknown
  const size_t reserve = std::max(old->size(), content.size());
  if (const int error = posix_fallocate(fd, 0, static_cast<off_t>(reserve)); error != 0) {
    // A reservation that failed half way may have made the file longer.
    [[maybe_unused]] const int cut = ftruncate(fd, static_cast<off_t>(old->size()));
    return error;
  }
  errno = 0;
  if (PutContent(fd, content)) return 0;
  const int error = errno != 0 ? errno : EIO;
  PutContent(fd, old->view());
  return error;
}

}  // namespace

SettingsFile::SettingsFile(LockFunction lock) : lock_(lock != nullptr ? lock : ::flock) {}

SettingsFile::~SettingsFile() { Release(); }

std::u16string SettingsLockWarning(int error) {
  return u"The settings file could not be locked (" + FromUtf8(std::strerror(error)) +
         u"): a second instance started now could overwrite the settings.";
}

bool SettingsFile::Open(const std::string& name) {
  Close();
  name_ = name;
  open_ = true;
  writable_ = false;
  changed_ = false;
  lock_error_ = 0;
  held_elsewhere_ = false;
  lines_.clear();

  // Held for reading and writing under an exclusive lock while the program
  // runs; a second instance finds the lock taken, reads the values and
  // leaves the file to the first. Only that answer means another instance:
  // where the file system can't lock at all (ENOLCK on some network file
  // systems), the run keeps its settings all the same.
  fd_.Reset(::open(name.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (fd_.valid()) {
    if (lock_(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
      writable_ = true;
    } else if (errno == EWOULDBLOCK || errno == EAGAIN) {
      writable_ = false;
      held_elsewhere_ = true;
    } else {
      lock_error_ = errno;
      writable_ = true;
    }
  } else {
    fd_.Reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  }
  if (!fd_.valid()) {
    // Nothing to read: the name is kept so that the end of the run creates
    // the file.
    writable_ = true;
    return false;
  }
  struct stat info {};
  if (!IsRegularFile(fd_.get(), &info) ||
      static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsFileBytes) {
    // A folder or a device of that name, or a file far too large for
    // settings, is never read or written.
    writable_ = false;
    return true;
  }
  lines_ = ParseSettingsText(WholeText(fd_.get()));
  return true;
}

bool SettingsFile::OpenReadOnly(const std::string& name, std::string* err) {
  Close();
  struct stat info {};
  errno = 0;
  const UniqueFd file = OpenRegularFile(name, O_RDONLY | O_NOCTTY | O_NONBLOCK, 0, &info);
  if (!file.valid()) {
    if (err != nullptr) *err = errno != 0 ? ErrnoText(errno) : "not a regular file";
    return false;
  }
  if (static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsFileBytes) {
    if (err != nullptr) *err = kSettingsFileTooLarge;
    return false;
  }
  open_ = true;  // writes land in memory only: never writable, nothing held
  lines_ = ParseSettingsText(WholeText(file.get()));
  return true;
}

std::vector<SettingsLine> ParseSettingsText(std::string_view bytes) {
  using Kind = SettingsLine::Kind;
  std::vector<SettingsLine> lines;
  std::string text;
  if (bytes.starts_with(kByteOrderMark)) {
    // Held as the bytes they are, valid UTF-8 or not, so that an entry the
    // program never writes keeps the bytes it had.
    text.assign(bytes.substr(3));
  } else if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) {
    // UTF-16 with its mark, as some Windows editors save: held as UTF-8 like
    // every other line. A NUL character is no text a line can hold; it is
    // left out so that the file written back holds no NUL byte.
    std::u16string utf16 = FromUtf16(bytes.substr(2), bytes[0] == '\xFE');
    std::erase(utf16, u'\0');
    text = ToUtf8(utf16);
  } else if (IsWellFormedUtf8(bytes)) {
    // UTF-8 without the mark, as Linux editors save. (ASCII reads the same
    // either way; a lone Latin-1 letter such as E9 is no UTF-8 and stays
    // Latin-1 below.)
    text.assign(bytes);
  } else {
    text = ToUtf8(FromLatin1(bytes));
  }

  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t end = rest.find_first_of("\r\n");
    std::string_view line = TrimLeadingBlanks(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.empty()) continue;

    if (line.front() == ';') {
      line.remove_prefix(1);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
      lines.push_back({Kind::kComment, std::string(line), {}});
    } else if (line.front() == '[') {
      line.remove_prefix(1);
      lines.push_back({Kind::kGroup, std::string(line.substr(0, line.find(']'))), {}});
    } else {
      const size_t eq = line.find('=');
      std::string_view key = TrimTrailingBlanks(line.substr(0, eq));
      std::string_view value = eq == std::string_view::npos
                                   ? std::string_view()
                                   : TrimLeadingBlanks(line.substr(eq + 1));
      lines.push_back({Kind::kEntry, std::string(key), std::string(value)});
    }
  }
  return lines;
}

std::ptrdiff_t SettingsFile::Find(std::string_view key) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (lines_[i].kind == Kind::kGroup) break;
    if (lines_[i].kind == Kind::kEntry && SameKey(lines_[i].key, key)) {
      return static_cast<std::ptrdiff_t>(i);
    }
  }
  return -1;
}

int32_t SettingsFile::ReadNumber(std::u16string_view key, int32_t fallback) const {
  const std::ptrdiff_t i = Find(ToUtf8(key));
  if (i < 0) return fallback;

  std::string_view value = lines_[static_cast<size_t>(i)].value;
  size_t pos = 0;
  while (pos < value.size() && (IsBlank(value[pos]) || value[pos] == '\v' || value[pos] == '\f')) {
    ++pos;
  }
  bool negative = false;
  if (pos < value.size() && (value[pos] == '+' || value[pos] == '-')) {
    negative = value[pos] == '-';
    ++pos;
  }
  // Digits up to the first other character; beyond the 32-bit range the
  // number stays at the nearest limit.
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
  int64_t number = 0;
  for (; pos < value.size() && value[pos] >= '0' && value[pos] <= '9'; ++pos) {
    if (number <= -kMin) number = number * 10 + (value[pos] - '0');
  }
  number = negative ? -number : number;
  if (number > kMax) return static_cast<int32_t>(kMax);
  if (number < kMin) return static_cast<int32_t>(kMin);
  return static_cast<int32_t>(number);
}

std::u16string SettingsFile::ReadText(std::u16string_view key, std::u16string_view fallback) const {
  const std::ptrdiff_t i = Find(ToUtf8(key));
  if (i < 0) return std::u16string(fallback);

  std::u16string value = FromUtf8(lines_[static_cast<size_t>(i)].value);
  const auto blank = [](char16_t c) { return c == u' ' || c == u'\t'; };
  size_t begin = 0;
  size_t end = value.size();
  while (begin < end && blank(value[begin])) ++begin;
  while (end > begin && blank(value[end - 1])) --end;
  return value.substr(begin, end - begin);
}

void SettingsFile::WriteNumber(std::u16string_view key, int32_t value) {
  Write(key, std::to_string(value));
}

void SettingsFile::WriteText(std::u16string_view key, std::u16string_view value) {
  Write(key, ToUtf8(value));
}

void SettingsFile::Write(std::u16string_view key, std::string value) {
  if (!open_) return;
  std::string key_bytes = ToUtf8(key);
  const std::ptrdiff_t i = Find(key_bytes);
  if (i >= 0) {
    SettingsLine& line = lines_[static_cast<size_t>(i)];
    line.key = std::move(key_bytes);  // the key takes the case of the write
    line.value = std::move(value);
  } else {
    // New entries go ahead of the first group, in the order written.
    auto at = lines_.begin();
    while (at != lines_.end() && at->kind != Kind::kGroup) ++at;
    lines_.insert(at, {Kind::kEntry, std::move(key_bytes), std::move(value)});
  }
  changed_ = true;
}

std::string ComposeSettingsText(const std::vector<SettingsLine>& lines) {
  using Kind = SettingsLine::Kind;
  // The empty first line disappears on the next reading, so empty lines do
  // not pile up.
  std::string out(kByteOrderMark);
  out += "\r\n";
  bool first_group = true;
  for (const SettingsLine& line : lines) {
    switch (line.kind) {
      case Kind::kEntry:
        out += line.key + " = " + line.value;
        break;
      case Kind::kComment:
        out += "; " + line.key;
        break;
      case Kind::kGroup:
        if (!first_group) out += "\r\n";
        first_group = false;
        out += "[" + line.key + "]";
        break;
    }
    out += "\r\n";
  }
  return out;
}

bool SettingsFile::Close(std::string* err) {
  if (!open_) return true;
  std::string why;
  if (changed_ && writable_) {
    const std::string content = ComposeSettingsText(lines_);
    if (content.size() > kMaxSettingsFileBytes) {
      why = "they would make it larger than 1 MiB";
    } else if (const int error = WriteOut(content); error != 0) {
      why = ErrnoText(error);
    }
  }
  if (!why.empty() && err != nullptr) {
    *err = "the settings were not saved to '" + name_ + "': " + why;
  }
  Release();
  return why.empty();
}

int SettingsFile::WriteOut(const std::string& content) {
  if (fd_.valid()) return ReplaceContent(fd_.get(), content);
  // No file was held: it is created under the kept name, and removed again
  // when it can't be written whole. A file that has appeared by now is
  // replaced as a held one would be.
  UniqueFd file(::open(name_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
  const bool created = file.valid();
  if (!created && errno == EEXIST) {
    file.Reset(::open(name_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  }
  if (!file.valid()) return errno;
  if (!IsRegularFile(file.get())) return EINVAL;
  const int error = ReplaceContent(file.get(), content);
  if (error != 0 && created) ::unlink(name_.c_str());
  return error;
}

void SettingsFile::Release() {
  fd_.Reset();  // also gives up the lock
  open_ = false;
  writable_ = false;
  changed_ = false;
  name_.clear();
  lines_.clear();
}

}  // namespace qvx
