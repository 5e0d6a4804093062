// The "Export" command: the sorted list packed into lines of up to 80
// characters for pasting into an editor's keyword list.
#pragma once

#include <string>

#include "base/output_pane.h"
#include "keywords/keyword_list.h"

namespace qvx {

// The packed text of an already sorted list: each keyword followed by one
// blank, a line closed when its length plus the next keyword's exceeds 80 or
// when it begins with "QVX Basic", CR LF after every line including the last.
std::u16string PackKeywords(const KeywordList& sorted);

// Sorts the list, shows the packed text in the cleared pane and copies it.
void ExportKeywords(KeywordList& keywords, OutputPane& pane, Clipboard& clipboard);

}  // namespace qvx
