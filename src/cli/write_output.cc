#include "cli/write_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/error_text.h"
#include "base/file_io.h"
#include "base/replace_file.h"

namespace qvx {

namespace {

// How many links a name may pass through, as the kernel's own limit.
constexpr int kMaxLinks = 40;

// The folder part of `path`, with its final "/", or "" for a bare name.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The name at the end of the links that start at `path`, also where the last
// one leads nowhere yet: that is where the new file goes. Returns 0, or the
// errno (ELOOP for a circle of links).
int FinalName(std::string& path) {
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
      if (length < 0) return errno;
      if (static_cast<size_t>(length) < target.size()) {
        target.resize(static_cast<size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    path = target.front() == '/' ? target : FolderOf(path) + target;
  }
  return ELOOP;
}

// Writes `bytes` straight into what stands at `path` (a device, a FIFO, a
// terminal): replacing it would put a plain file where the device was.
int WriteInPlace(const std::string& path, const QByteArray& bytes) {
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return errno;
  const auto size = static_cast<size_t>(bytes.size());
  errno = 0;
  if (WriteAll(file.get(), bytes.constData(), size) != size) return errno != 0 ? errno : EIO;
  if (!file.Close()) return errno != 0 ? errno : EIO;
  return 0;
}

// Writes `bytes` to what `path` names. False, with `err` set, when they
// could not all be written.
bool WriteToPath(std::string path, const QByteArray& bytes, std::string* err) {
  const auto fail = [err](int error) {
    *err = ErrnoText(error);
    return false;
  };
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);
    const int error = WriteInPlace(path, bytes);
    return error == 0 || fail(error);
  }
  if (const int error = FinalName(path); error != 0) return fail(error);
  return ReplaceFile(path, {bytes.constData(), size_t(bytes.size())}, err);
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool line_end =
        byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if ((byte < 0x20 && !line_end) || byte == 0x7F) {
      shown += "\\x";
      shown += kHex[byte >> 4];
      shown += kHex[byte & 0xF];
    } else if (byte == 0xC2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      // U+0080 to U+009F: the C1 controls, CSI (U+009B) among them.
      const auto code = static_cast<unsigned char>(text[++i]);
      shown += "\\u00";
      shown += kHex[code >> 4];
      shown += kHex[code & 0xF];
    } else {
      shown += static_cast<char>(byte);
    }
  }
  return shown;
}

bool WriteOutput(const std::optional<QString>& path, const QByteArray& bytes, QString& error) {
  if (!path) {
    const std::string shown = ::isatty(STDOUT_FILENO) == 1
                                  ? EscapeControls({bytes.constData(), size_t(bytes.size())})
                                  : bytes.toStdString();
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
        std::fflush(stdout) != 0) {
      error = QStringLiteral("cannot write to standard output: %1")
                  .arg(QString::fromStdString(ErrnoText(errno)));
      return false;
    }
    return true;
  }
  std::string why;
  if (!WriteToPath(path->toStdString(), bytes, &why)) {
    error = QStringLiteral("cannot write '%1': %2").arg(*path, QString::fromStdString(why));
    return false;
  }
  return true;
}

}  // namespace qvx
