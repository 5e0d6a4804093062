// A source file's path, held once and shared by every keyword found in it, so
// that a list of a million keywords from three sources keeps three copies.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace qvx {

class SourcePath {
 public:
  SourcePath() : SourcePath(std::u16string()) {}
  SourcePath(std::shared_ptr<const std::u16string> path)  // NOLINT: shares the path
      : path_(path ? std::move(path) : std::make_shared<const std::u16string>()) {}
  SourcePath(std::u16string path)  // NOLINT: a path is a SourcePath
      : path_(std::make_shared<const std::u16string>(std::move(path))) {}
  SourcePath(const char16_t* path) : SourcePath(std::u16string(path)) {}  // NOLINT: as above

  const std::u16string& str() const { return *path_; }
  operator std::u16string_view() const { return *path_; }  // NOLINT: read as a path

  friend bool operator==(const SourcePath& a, const SourcePath& b) { return *a.path_ == *b.path_; }

 private:
  std::shared_ptr<const std::u16string> path_;
};

}  // namespace qvx
