#include "keywords/sort_keywords.h"

namespace qvx {
void SortKeywordList(KeywordList&) {}
void SortKeywords(KeywordList&, OutputPane&, Clipboard&) {}
}  // namespace qvx
