// Reading a few files out of a ZIP archive without unpacking it; inside the
// module only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/io_table.h"

namespace qvx::io {

// The table's read_archive_sources: what it finds, and how it fails, are
// written at retrieval/read_archive_sources.h (ReadArchiveSources);
// `file_name` is a file-system name.
bool ReadArchiveSources(const std::string& file_name, const std::vector<std::u16string>& names,
                        const QvxIoSourceOptions& options,
                        std::vector<std::optional<std::string>>* found, std::string* err);

}  // namespace qvx::io
