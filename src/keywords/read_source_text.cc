#include "keywords/read_source_text.h"

#include <fcntl.h>

#include "base/file_io.h"
#include "base/native_path.h"
#include "base/text_codec.h"

namespace qvx {

std::optional<std::u16string> ReadSourceText(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away as no
  // regular file, and the flag changes nothing for a regular file.
  const UniqueFd file = OpenRegularFile(NativePath(path), O_RDONLY | O_NONBLOCK);
  if (!file.valid()) return std::nullopt;
  return DecodeWindows1252(ReadRest(file.get(), /*stop_at_zero=*/true));
}

}  // namespace qvx
