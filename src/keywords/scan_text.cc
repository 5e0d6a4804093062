#include "keywords/scan_text.h"

namespace qvx {
void ScanText(std::u16string_view, std::u16string_view, OutputPane&, KeywordList&) {}
}  // namespace qvx
