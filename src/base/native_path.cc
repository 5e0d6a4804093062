#include "base/native_path.h"

#include "base/text_codec.h"

namespace qvx {

std::string NativePath(std::u16string_view path) {
  std::string name = ToUtf8(path);
  for (char& c : name) {
    if (c == '\\') c = '/';
  }
  return name;
}

}  // namespace qvx
