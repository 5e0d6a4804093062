// Whether a downloaded file is a whole ZIP archive; inside the module only.
#pragma once

#include <string>

namespace qvx::io {

// The table's check_zip_archive: what it checks, and its failure lines, are
// written at retrieval/check_zip_archive.h (CheckZipArchive).
bool CheckZipArchive(const std::string& name, std::string* err);

}  // namespace qvx::io
