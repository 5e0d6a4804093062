// The "Sort" command, and the ordering that "Export" shares.
#pragma once

#include "base/output_pane.h"
#include "keywords/keyword_list.h"

namespace qvx {

// Sorts the list in place by UTF-16 code unit (no locale, no collation).
void SortKeywordList(KeywordList& keywords);

// Sorts the list, shows one keyword per pane line and copies the pane's text
// to the clipboard.
void SortKeywords(KeywordList& keywords, OutputPane& pane, Clipboard& clipboard);

}  // namespace qvx
