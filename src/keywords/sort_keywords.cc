#include "keywords/sort_keywords.h"

#include <algorithm>

namespace qvx {

// std::u16string compares through char_traits<char16_t>, code unit by code
// unit as unsigned numbers, a prefix before its extensions: exactly the
// ordinal order the list wants.
void SortKeywordList(KeywordList& keywords) { std::stable_sort(keywords.begin(), keywords.end()); }

void SortKeywords(KeywordList& keywords, OutputPane& pane, Clipboard& clipboard) {
  SortKeywordList(keywords);
  pane.Clear();
  for (const std::u16string& keyword : keywords) pane.AppendLine(keyword);
  // The clipboard gets the pane's text as the pane gives it back.
  clipboard.CopyToClipboard(pane.Text());
}

}  // namespace qvx
