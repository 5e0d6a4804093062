// Kept apart from the extraction, which lives in the program's module: the
// command line makes the base folder before any download.
#include <sys/stat.h>

#include "base/native_path.h"
#include "base/path_parts.h"
#include "retrieval/extract_archive.h"

namespace qvx {

bool CreateDirectoryLevel(std::u16string_view path) {
  while (!path.empty() && (path.back() == u' ' || IsPathSeparator(path.back()))) {
    path.remove_suffix(1);
  }
  if (path.empty()) return false;
  return ::mkdir(NativePath(path).c_str(), 0777) == 0;  // less the umask
}

}  // namespace qvx
