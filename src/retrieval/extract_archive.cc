#include "retrieval/extract_archive.h"

namespace qvx {
void ExtractArchive(std::u16string_view, std::u16string_view) {}
}  // namespace qvx
