// Scratch folders for the retrieval tests and the few file helpers they need.
#pragma once

#include <set>
#include <string>

namespace qvx::test {

// A fresh folder below $TMPDIR (or /tmp), removed with everything in it when
// the object goes.
class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Everything below `root`, as paths relative to it: folders end with "/",
// symbolic links with "@". Links are not followed.
std::set<std::string> ListTree(const std::string& root);

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);  // also true for a dangling link

// Bytes that don't repeat in short cycles, so a misplaced piece shows.
std::string PatternBytes(size_t size, unsigned seed);

// Runs the test's code with the working directory set to `folder`, and goes
// back to where it was afterwards.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::string& folder);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::string previous_;
};

}  // namespace qvx::test
