#include "cli/write_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_io.h"

namespace qvx {

namespace {

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// The file a link at `path` points to, so that the link stays a link; the
// path itself when it is no link or leads nowhere.
std::string Resolved(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// The permissions a new file gets (0666 less the umask), or an existing
// file's own.
mode_t ModeFor(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return info.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`. Returns 0, or the errno of the step that failed; the temporary
// file is gone either way.
int ReplaceFile(const std::string& path, const QByteArray& bytes) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string temporary = folder + (folder.back() == '/' ? "" : "/") + "." + name + ".XXXXXX";
  UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (!file.valid()) return errno;

  const auto size = static_cast<size_t>(bytes.size());
  int error = 0;
  if (::fchmod(file.get(), ModeFor(path)) != 0 ||
      WriteAll(file.get(), bytes.constData(), size) != size || ::fsync(file.get()) != 0) {
    error = errno != 0 ? errno : EIO;
  }
  if (!file.Close() && error == 0) error = errno != 0 ? errno : EIO;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary.c_str());
  return error;
}

}  // namespace

bool WriteOutput(const std::optional<QString>& path, const QByteArray& bytes, QString& error) {
  if (!path) {
    if (std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout) !=
            static_cast<size_t>(bytes.size()) ||
        std::fflush(stdout) != 0) {
      error = QStringLiteral("cannot write to standard output: %1").arg(ErrnoText(errno));
      return false;
    }
    return true;
  }
  errno = 0;
  const int failure = ReplaceFile(Resolved(path->toStdString()), bytes);
  if (failure != 0) {
    error = QStringLiteral("cannot write '%1': %2").arg(*path, ErrnoText(failure));
    return false;
  }
  return true;
}

}  // namespace qvx
