// Whether a downloaded file is a whole ZIP archive, before it replaces the
// last good one and before any file of the tree is touched.
#pragma once

#include <string>

namespace qvx::io {

// Reads the central directory of the file `name` (a native path) and the
// local header of every entry it lists. True when both are there and agree.
// False, with one line in `err` when given: "not a ZIP archive" (an HTML
// page, an empty reply), "the archive holds no entries" (nothing to unpack,
// so it must not replace a good one), or "the archive is damaged: ..." (cut
// short, so its central directory is missing, or a directory that points at
// no entry).
// Entry data is not read: damage inside an entry shows only when unpacking.
bool CheckZipArchive(const std::string& name, std::string* err);

}  // namespace qvx::io
