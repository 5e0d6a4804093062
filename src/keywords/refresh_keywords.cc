#include "keywords/refresh_keywords.h"

namespace qvx {
void RefreshKeywords(Settings&, KeywordList&, OutputPane&) {}
}  // namespace qvx
