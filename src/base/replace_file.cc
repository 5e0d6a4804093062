#include "base/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/error_text.h"
#include "base/temporary_files.h"

namespace qvx {

namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Fail(int error, std::string* err) {
  if (error == 0) error = EIO;
  if (err != nullptr) *err = ErrnoText(error);
  // Left in errno too, for a caller that tells a full disk from other trouble.
  errno = error;
  return false;
}

// The permissions a new file gets: 0666 less the umask.
mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Flushes the folder's entry for the renamed file, so the new name survives
// a power cut too. A file system that can't sync folders is no failure.
void SyncFolder(const std::string& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
}

}  // namespace

bool FileReplacement::Begin(const std::string& path, std::string* err) {
  Abandon();
  std::string temporary;
  UniqueFd file;
  if (!MakeTemporaryFile(FolderOf(path), &file, &temporary, err)) return false;
  target_ = path;
  temporary_ = std::move(temporary);
  file_ = std::move(file);
  return true;
}

bool FileReplacement::Append(std::string_view bytes, std::string* err) {
  if (!file_.valid()) return Fail(EBADF, err);
  errno = 0;
  if (WriteAll(file_.get(), bytes.data(), bytes.size()) != bytes.size()) {
    const int error = errno;
    Abandon();
    return Fail(error, err);
  }
  return true;
}

bool FileReplacement::Commit(std::string* err) {
  if (!file_.valid()) return Fail(EBADF, err);
  struct stat old {};
  const bool existed = ::lstat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  int error = 0;
  if (::fchmod(file_.get(), existed ? (old.st_mode & 07777) : NewFileMode()) != 0) {
    error = errno;
  }
  if (error == 0 && existed) {
    struct stat mine {};
    // Only root may give a file away; anyone may keep their own.
    if (::fstat(file_.get(), &mine) == 0 &&
        (mine.st_uid != old.st_uid || mine.st_gid != old.st_gid)) {
      if (::fchown(file_.get(), old.st_uid, old.st_gid) != 0 && errno != EPERM) error = errno;
      // chown clears the set-id bits; they come back with the old mode.
      if (error == 0 && ::fchmod(file_.get(), old.st_mode & 07777) != 0) error = errno;
    }
  }
  if (error == 0 && ::fsync(file_.get()) != 0) error = errno;
  // Renamed while still open, so its lock keeps a sweep away until it has
  // the target's name.
  if (error == 0 && ::rename(temporary_.c_str(), target_.c_str()) != 0) error = errno;
  if (error != 0) {
    Abandon();
    return Fail(error, err);
  }
  temporary_.clear();
  // The data is on the disk already (fsync): a failing close loses nothing.
  file_.Close();
  SyncFolder(FolderOf(target_));
  target_.clear();
  return true;
}

void FileReplacement::Abandon() {
  file_.Reset();
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
  target_.clear();
}

bool ReplaceFile(const std::string& path, std::string_view bytes, std::string* err) {
  FileReplacement replacement;
  return replacement.Begin(path, err) && replacement.Append(bytes, err) && replacement.Commit(err);
}

int FinalName(std::string* path) {
  // How many links a name may pass through, as the kernel's own limit.
  constexpr int kMaxLinks = 40;
  for (int links = 0; links <= kMaxLinks; ++links) {
    struct stat info {};
    if (::lstat(path->c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(info.st_mode)) return 0;
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path->c_str(), target.data(), target.size());
      if (length < 0) return errno;
      if (static_cast<size_t>(length) < target.size()) {
        target.resize(static_cast<size_t>(length));
        break;
      }
      target.resize(target.size() * 2);
    }
    *path = !target.empty() && target.front() == '/' ? target : FolderOf(*path) + target;
  }
  return ELOOP;
}

}  // namespace qvx
