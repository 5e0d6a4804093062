#include "keywords/export_keywords.h"

namespace qvx {
std::u16string PackKeywords(const KeywordList&) { return {}; }
void ExportKeywords(KeywordList&, OutputPane&, Clipboard&) {}
}  // namespace qvx
