// Making one folder level, as the unpacking makes the folders of an archive
// and the command line makes a base folder it is given.
#pragma once

#include <string_view>

namespace qvx {

// Creates the one folder `path` names (a stored path; "\" counts as "/"),
// after dropping trailing spaces and separators, with 0777 less the umask.
// True only when it was created: false when it exists already, its parent is
// missing, or nothing is left of the path.
bool CreateDirectoryLevel(std::u16string_view path);

}  // namespace qvx
