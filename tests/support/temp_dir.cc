/*
 * Manages scratch folders and the working directory by scope, and reads and writes whole files in
 * binary mode. TempDir::Write goes through WriteFileBytes, so a failed write throws there too. The
 * destructors swallow file system errors, while the constructors throw.
 */
#include "support/temp_dir.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace qvx::test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvx-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::u16string TempDir::Folder() const { return path_.u16string() + u'/'; }

std::filesystem::path TempDir::Write(const std::filesystem::path& relative,
                                     std::string_view bytes) const {
  // An absolute `relative` would replace path_ in this join and land outside the scratch folder.
  const std::filesystem::path file = path_ / relative;
  std::filesystem::create_directories(file.parent_path());
  WriteFileBytes(file, bytes);
  return file;
}

WorkingDir::WorkingDir(const std::filesystem::path& dir)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}

WorkingDir::~WorkingDir() {
  std::error_code ignored;
  // previous_ may have been removed meanwhile; the error_code overload keeps that from throwing
  // out of the destructor.
  std::filesystem::current_path(previous_, ignored);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("can't read " + path.string());
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("can't write " + path.string());
}

bool IsLocked(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // A flock belongs to the open file description, so this fresh one conflicts even with a lock
  // this process holds through another open. LOCK_NB gives the refusal at once instead of waiting.
  const bool refused = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);  // also drops the lock this took
  return refused;
}

}  // namespace qvx::test
