// Reading a few files out of a ZIP archive without unpacking it; inside the
// module only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/io_table.h"

namespace qvx::io {

// For each of `names` (paths relative to the folder the archive would be
// unpacked into; "/" and "\" both separate, empty and "." parts are
// ignored), the data of the file entry with that name in the ZIP archive
// `file_name` (a file-system name), up to its first zero byte as a source
// file is read. When several entries have the name, the last one counts, as
// unpacking would leave it. An element is nullopt when no file entry has the
// name, or its data can't be read or exceeds `options.max_bytes`. Entries
// whose name leaves the base folder (LeavesBaseFolder) never match, nor does
// a name ending in "." or a separator (a folder). With
// `options.any_top_folder`, names and entries are compared without their
// first part. `found` gets one element per name. False, with one line in
// `err` when given, when the file can't be opened or is not a ZIP archive.
// A damaged archive yields the entries ahead of the damage.
bool ReadArchiveSources(const std::string& file_name, const std::vector<std::u16string>& names,
                        const QvxIoSourceOptions& options,
                        std::vector<std::optional<std::string>>* found, std::string* err);

}  // namespace qvx::io
