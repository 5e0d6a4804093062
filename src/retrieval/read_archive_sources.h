// Reading a few files out of a ZIP archive without unpacking it: the source
// files of an interpreter version kept as its archive.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// An entry whose data grows beyond this is not taken: a source file is far
// smaller, and a damaged or hostile archive can't make the reader hold more.
inline constexpr std::size_t kMaxArchiveSourceBytes = std::size_t{256} * 1024 * 1024;

struct ArchiveSourceOptions {
  // An entry whose data grows beyond this is not taken.
  std::size_t max_bytes = kMaxArchiveSourceBytes;
  // Names and entries are compared without their first part: an archive of
  // another branch or tag of a repository unpacks into another top folder
  // ("Basic-v1.2/" for "Basic-master/"). A name of one part then never matches.
  bool any_top_folder = false;
};

// For each of `names` (stored paths relative to the folder the archive would
// be unpacked into; "/" and "\" both separate, empty and "." parts are
// ignored), the data of the file entry with that name in the ZIP archive at
// `archive_path`, up to its first zero byte as a source file is read. When
// several entries have the name, the last one counts, as unpacking would
// leave it; whether the archive also has entries for the folders above it
// does not matter. An element is nullopt when no file entry has the name
// (an entry whose name ends with a separator is a folder), or its
// data can't be read or exceeds `options.max_bytes`. Entries whose name
// leaves the base folder (LeavesBaseFolder) never match, since unpacking
// passes them over, nor does a name ending in "." (a folder).
// `found` gets one element per name. Returns false, with one line in `err`
// when given, when the file can't be opened or is not a ZIP archive. A
// damaged archive yields the entries ahead of the damage, and a module that
// can't be loaded none ("cannot load libqvxkeywords-io.so: ..."). Expects
// LC_CTYPE to be UTF-8 (UseUtf8Locale).
bool ReadArchiveSources(std::u16string_view archive_path, const std::vector<std::u16string>& names,
                        const ArchiveSourceOptions& options,
                        std::vector<std::optional<std::string>>* found, std::string* err);

}  // namespace qvx
