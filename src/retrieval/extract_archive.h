// The "Download" command's second half: unpack the ZIP archive below the
// base folder. Nothing is reported; entries that can't be written are passed
// over, and no entry is ever written outside the base folder.
#pragma once

#include <string_view>

namespace qvx {

void ExtractArchive(std::u16string_view archive_path, std::u16string_view base_folder);

}  // namespace qvx
