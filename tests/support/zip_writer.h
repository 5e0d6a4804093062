// Writes the ZIP archives the extraction tests read, with libarchive's
// writer, so that odd entries (hostile names, late folders, links) are easy.
#pragma once

#include <string>
#include <vector>

namespace qvx::test {

struct ZipEntry {
  enum Kind { kFile, kDirectory, kSymlink };
  std::string name;  // UTF-8, stored as given
  std::string data;  // a file's bytes, or a link's target
  Kind kind = kFile;
  bool stored = false;  // no compression, so the data stands in the file as is
};

inline ZipEntry File(std::string name, std::string data = {}) {
  return {std::move(name), std::move(data)};
}
inline ZipEntry Directory(std::string name) { return {std::move(name), {}, ZipEntry::kDirectory}; }
inline ZipEntry Symlink(std::string name, std::string target) {
  return {std::move(name), std::move(target), ZipEntry::kSymlink};
}

// Writes `entries` in order into a new ZIP archive at `path`; names are marked
// as UTF-8 in the archive.
void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries);

// Puts `raw` (bytes of the same length) in place of the entry name
// `placeholder` in both the local header and the central directory of the
// archive at `path`, with the UTF-8 flag (bit 11 of the general purpose
// flags) set or cleared: names no writer would write. Throws when the name
// isn't found twice.
void RenameZipEntry(const std::string& path, const std::string& placeholder, const std::string& raw,
                    bool utf8_flag);

// What libarchive's reader yields for each entry of the archive at `path`:
// name (UTF-8) and data, in archive order.
std::vector<std::pair<std::string, std::string>> ReadZip(const std::string& path);

}  // namespace qvx::test
