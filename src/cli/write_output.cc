/*
 * Sends a command's result to standard output or to a named path, and turns a failure into one
 * line of text. Only a terminal gets the bytes through EscapeControls; pipes and files get them
 * unchanged. For a path, WriteToPath looks at what stands there and either writes into it or
 * leaves the work to ReplaceFile.
 */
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

// Writes `bytes` straight into what stands at `path` (a device, a FIFO, a
// terminal): replacing it would put a plain file where the device was.
int WriteInPlace(const std::string& path, const QByteArray& bytes) {
  // Without O_CREAT nothing new is made if the target has vanished since the check. O_NOCTTY keeps
  // a terminal opened here from becoming the controlling one.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return errno;
  const auto size = static_cast<size_t>(bytes.size());
  // Cleared so that a short write which sets no errno is reported as EIO, not as some older error.
  errno = 0;
  if (WriteAll(file.get(), bytes.constData(), size) != size) return errno != 0 ? errno : EIO;
  // Some write errors are reported only on closing, so this result counts too.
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
  // stat follows links, so a link to a device is treated as the device. When stat fails, as for a
  // new file or a dangling link, the replacing path below is taken.
  if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    if (S_ISDIR(info.st_mode)) return fail(EISDIR);
    const int error = WriteInPlace(path, bytes);
    return error == 0 || fail(error);
  }
  // This comes before ReplaceFile because a rename onto a link would replace the link and not the
  // file it leads to.
  if (const int error = FinalName(&path); error != 0) return fail(error);
  return ReplaceFile(path, {bytes.constData(), size_t(bytes.size())}, err);
}

}  // namespace

std::string EscapeControls(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A plain char may be signed, and bytes from 0x80 up would then be negative and pass the test
    // for below 0x20.
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool line_end =
        byte == '\n' || (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
    if ((byte < 0x20 && !line_end) || byte == 0x7F) {
      // ESC, 0x1B, comes out as "\x1b"; a carriage return with no line feed after it as "\x0d".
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

bool WriteOutput(const std::optional<QString>& path, const QByteArray& bytes, std::string* err) {
  if (!path) {
    const std::string shown = ::isatty(STDOUT_FILENO) == 1
                                  ? EscapeControls({bytes.constData(), size_t(bytes.size())})
                                  : bytes.toStdString();
    // fwrite may only fill the buffer, so an error such as a full disk can first show in fflush.
    if (std::fwrite(shown.data(), 1, shown.size(), stdout) != shown.size() ||
        std::fflush(stdout) != 0) {
      *err = "cannot write to standard output: " + ErrnoText(errno);
      return false;
    }
    return true;
  }
  std::string why;
  if (!WriteToPath(path->toStdString(), bytes, &why)) {
    *err = "cannot write '" + path->toStdString() + "': " + why;
    return false;
  }
  return true;
}

}  // namespace qvx
