#include "keywords/read_source_text.h"

#include <fcntl.h>

#include "base/native_path.h"

namespace qvx {

std::optional<SourceBytes> ReadSourceBytes(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away as no
  // regular file, and the flag changes nothing for a regular file.
  const UniqueFd file = OpenRegularFile(NativePath(path), O_RDONLY | O_NONBLOCK);
  if (!file.valid()) return std::nullopt;
  return ReadFileBytes(file.get(), /*stop_at_zero=*/true);
}

}  // namespace qvx
