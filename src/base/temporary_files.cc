#include "base/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "base/error_text.h"

namespace qvx {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// Sixteen random characters of 0-9 and a-f; false when the kernel gives no
// random bytes.
bool RandomPart(std::string* part) {
  unsigned char bytes[kTemporaryRandomLength / 2];
  size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  part->clear();
  for (const unsigned char byte : bytes) {
    *part += kHexDigits[byte >> 4];
    *part += kHexDigits[byte & 15];
  }
  return true;
}

}  // namespace

bool IsTemporaryName(std::string_view name) {
  if (name.size() != kTemporaryPrefix.size() + kTemporaryRandomLength ||
      !name.starts_with(kTemporaryPrefix)) {
    return false;
  }
  for (const char c : name.substr(kTemporaryPrefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

bool MakeTemporaryFile(const std::string& folder, UniqueFd* file, std::string* name,
                       std::string* err) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string part;
    if (!RandomPart(&part)) break;
    std::string path = folder + std::string(kTemporaryPrefix) + part;
    UniqueFd made(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!made.valid()) {
      if (errno == EEXIST) continue;
      const int error = errno;
      if (err != nullptr) *err = ErrnoText(error);
      errno = error;  // the caller may tell a full disk from other causes
      return false;
    }
    // Held until the file is closed: a sweep never takes a file in use.
    while (::flock(made.get(), LOCK_EX) != 0 && errno == EINTR) {
    }
    *file = std::move(made);
    *name = std::move(path);
    return true;
  }
  if (err != nullptr) *err = ErrnoText(errno != 0 ? errno : EEXIST);
  return false;
}

void RemoveTemporaryFiles(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct CloseDir {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, CloseDir> dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return;
  }
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!IsTemporaryName(entry->d_name)) continue;
    // Opened without blocking on a FIFO, and taken only when it is a file of
    // this user's that no running process holds locked.
    const UniqueFd file(
        ::openat(fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    if (!file.valid() || ::fstat(file.get(), &held) != 0 || !S_ISREG(held.st_mode) ||
        held.st_uid != ::geteuid() || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
      continue;
    }
    struct stat named {};
    if (::fstatat(fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_ino == held.st_ino && named.st_dev == held.st_dev) {
      ::unlinkat(fd, entry->d_name, 0);
    }
  }
}

}  // namespace qvx
