// A small file system of the test's own that is full: a tmpfs mounted on a
// folder inside the test's scratch folder, then filled to its last block.
// Needs the right to mount (root, as in CI); ok() says whether it worked.
#pragma once

#include <filesystem>
#include <string>

namespace qvx::test {

class FullDisk {
 public:
  // Mounts a tmpfs of `bytes` on `mount_point` (made when missing) and
  // leaves it empty; Fill() uses up what is left.
  FullDisk(const std::filesystem::path& mount_point, std::size_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  bool ok() const { return mounted_; }
  // Why the mount failed.
  const std::string& why() const { return why_; }
  const std::filesystem::path& path() const { return mount_point_; }

  // Fills the file system with a filler file until a write fails for space.
  void Fill() const;
  // Removes the filler, giving the space back.
  void Free() const;

 private:
  std::filesystem::path mount_point_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace qvx::test
