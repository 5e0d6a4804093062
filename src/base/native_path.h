// Stored paths keep their text as written, backslashes included, so settings
// files stay interchangeable with Windows. Only when a file or folder is
// opened, created or deleted is the text turned into a file-system name.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The file-system name of a stored path: UTF-8, every "\" turned into "/".
// An empty path, and one that holds a NUL (which would cut the name short),
// give an empty name, which no file-system call accepts.
std::string NativePath(std::u16string_view path);

}  // namespace qvx
