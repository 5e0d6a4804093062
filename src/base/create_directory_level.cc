/*
 * Trims a stored path from its end and makes a single mkdir call, whose success is the result.
 */
#include "base/create_directory_level.h"

#include <sys/stat.h>

#include "base/native_path.h"
#include "base/path_parts.h"

namespace qvx {

bool CreateDirectoryLevel(std::u16string_view path) {
  while (!path.empty() && (path.back() == u' ' || IsPathSeparator(path.back()))) {
    path.remove_suffix(1);
  }
  // A path such as "/ /" is trimmed to nothing.
  if (path.empty()) return false;
  return ::mkdir(NativePath(path).c_str(), 0777) == 0;  // less the umask
}

}  // namespace qvx
