// Scratch folders for the retrieval tests and the few file helpers they need.
#pragma once

#include <set>
#include <string>

#include "support/temp_dir.h"

namespace qvx::test {

// A scratch folder, with its path as the plain text these tests build on.
class TempTree {
 public:
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  TempDir dir_;
  std::string path_ = dir_.path().string();
};

// Everything below `root`, as paths relative to it: folders end with "/",
// symbolic links with "@". Links are not followed.
std::set<std::string> ListTree(const std::string& root);

bool Exists(const std::string& path);  // also true for a dangling link

// Bytes that don't repeat in short cycles, so a misplaced piece shows.
std::string PatternBytes(size_t size, unsigned seed);

}  // namespace qvx::test
