#include "keywords/read_source_text.h"

#include <fcntl.h>

#include "base/native_path.h"

namespace qvx {

UniqueFd OpenSourceFile(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away as no
  // regular file, and the flag changes nothing for a regular file.
  return OpenRegularFile(NativePath(path), O_RDONLY | O_NONBLOCK);
}

std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path) {
  const UniqueFd file = OpenSourceFile(path);
  if (!file.valid()) return std::nullopt;
  return ReadFileBytes(file.get(), /*stop_at_zero=*/true);
}

}  // namespace qvx
