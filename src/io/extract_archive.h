// Unpacking a ZIP archive below the base folder; inside the module only.
#pragma once

#include <string>
#include <string_view>

#include "io/io_table.h"

namespace qvx::io {

// Unpacks every entry of the ZIP archive `archive_name` (a file-system name)
// to `base_folder` + entry name (plain concatenation; "\" counts as "/").
// What it does with each entry, and when it stops, is written at
// retrieval/extract_archive.h (ExtractArchive); `failure`, when not null,
// gets the cause of a stop.
bool ExtractArchive(const std::string& archive_name, std::u16string_view base_folder,
                    const QvxIoExtractOptions& options, QvxIoFailure* failure, std::string* err);

}  // namespace qvx::io
