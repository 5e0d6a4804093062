/*
 * Lists a folder tree, tells whether a path exists, and makes repeatable bytes from a seed.
 */
#include "support/temp_tree.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace qvx::test {

namespace fs = std::filesystem;

std::set<std::string> ListTree(const std::string& root) {
  std::set<std::string> tree;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    std::string name = item.path().lexically_relative(root).generic_string();
    // Tested first because is_directory() follows links, so a link to a folder would otherwise end
    // in "/".
    if (item.is_symlink()) {
      name += "@";
    } else if (item.is_directory()) {
      name += "/";
    }
    tree.insert(name);
  }
  return tree;
}

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

std::string PatternBytes(size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1;
  for (char& c : bytes) {
    state = state * 1664525u + 1013904223u;
    // Takes the top byte because the low bits of such a generator repeat after short cycles.
    c = static_cast<char>(state >> 24);
  }
  return bytes;
}

}  // namespace qvx::test
