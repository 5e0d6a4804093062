#include "base/native_path.h"

#include "base/text_codec.h"

namespace qvx {

std::string NativePath(std::u16string_view path) {
  // A file-system name ends at a NUL: the name would point elsewhere (an
  // unrelated file could be replaced), so such a path names nothing.
  if (path.find(u'\0') != std::u16string_view::npos) return {};
  std::string name = ToUtf8(path);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace qvx
