// Writing a ZIP archive in memory (the VS Code package); inside the module
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "io/io_table.h"

namespace qvx::io {

// The ZIP holding `members` in that order, the first stored and the rest
// deflated, each a regular file of mode 0644 dated `mtime`, in `out`. False,
// with one line in `err`, when libarchive fails.
bool WriteZip(const QvxIoZipMember* members, std::size_t count, std::int64_t mtime,
              std::string* out, std::string* err);

}  // namespace qvx::io
