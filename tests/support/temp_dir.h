// Scratch folders for tests: a fresh folder removed with everything in it
// afterwards, a scope that makes a folder the working directory, and whole-file
// reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qvx::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

  // The folder as a stored path ending with a separator, the way the folder
  // chooser leaves the base folder.
  std::u16string Folder() const;

  // Writes `bytes` to `relative`, making the folders above it.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;

 private:
  std::filesystem::path path_;
};

// Makes `dir` the working directory until the scope ends.
class WorkingDir {
 public:
  explicit WorkingDir(const std::filesystem::path& dir);
  ~WorkingDir();
  WorkingDir(const WorkingDir&) = delete;
  WorkingDir& operator=(const WorkingDir&) = delete;

 private:
  std::filesystem::path previous_;
};

// The file's bytes; throws when it can't be read.
std::string ReadFileBytes(const std::filesystem::path& path);
// Replaces the file's content; throws when it can't be written.
void WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Whether someone holds an advisory lock (flock) on the file now: an
// exclusive lock taken through an open of its own is refused. False when the
// file can't be opened.
bool IsLocked(const std::filesystem::path& path);

}  // namespace qvx::test
