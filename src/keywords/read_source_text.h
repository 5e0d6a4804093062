// Reading one interpreter source file.
#pragma once

#include <optional>
#include <string_view>

#include "base/file_io.h"

namespace qvx {

// A source file's bytes, in one block of memory that grows in place while
// the file is read.
using SourceBytes = FileBytes;

// Opens the existing regular file at `path` (a stored path; "\" counts as
// "/") for reading; not valid when it can't be (missing, a folder, a FIFO,
// unreadable).
UniqueFd OpenSourceFile(std::u16string_view path);

// Opens the existing regular file at `path` (a stored path; "\" counts as
// "/"), reads its bytes up to the end, the first zero byte or the first failed
// read, and closes it. Empty when the file can't be opened for reading
// (missing, a folder, unreadable) or its bytes can't be held in memory.
std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path);

}  // namespace qvx
