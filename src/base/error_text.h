// The one way an errno becomes words in a failure line.
#pragma once

#include <string>

namespace qvx {

// The system's words for `error` as the rest of a failure line: one line,
// starting lower case, no full stop ("no space left on device").
std::string ErrnoText(int error);

}  // namespace qvx
