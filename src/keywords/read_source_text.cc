#include "keywords/read_source_text.h"

#include <fcntl.h>

#include <new>

#include "base/file_io.h"
#include "base/native_path.h"
#include "base/text_codec.h"

namespace qvx {

std::optional<std::u16string> ReadSourceText(std::u16string_view path) {
  // O_NONBLOCK keeps a FIFO from stalling the open; it is turned away as no
  // regular file, and the flag changes nothing for a regular file.
  const UniqueFd file = OpenRegularFile(NativePath(path), O_RDONLY | O_NONBLOCK);
  if (!file.valid()) return std::nullopt;
  // Nothing is reserved from the file's stated size (a sparse file may claim
  // far more than it holds before its first zero byte), and a text too large
  // for memory can't be read, like a missing file.
  try {
    return DecodeWindows1252(ReadRest(file.get(), /*stop_at_zero=*/true));
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

}  // namespace qvx
