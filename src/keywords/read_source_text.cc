#include "keywords/read_source_text.h"

namespace qvx {
std::optional<std::u16string> ReadSourceText(std::u16string_view) { return std::nullopt; }
}  // namespace qvx
