// Reading one interpreter source file into text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// Opens the existing file at `path` (a stored path; "\" counts as "/"), reads
// its bytes up to the end or the first zero byte, decodes them as
// Windows-1252 and closes the file. No byte-order mark is removed. Empty when
// the file can't be opened for reading (missing, a folder, unreadable) or its
// text doesn't fit in memory.
std::optional<std::u16string> ReadSourceText(std::u16string_view path);

}  // namespace qvx
