#include "keywords/export_keywords.h"

#include "keywords/sort_keywords.h"

namespace qvx {

namespace {

constexpr size_t kLineWidth = 80;

// The interpreter's version entry starts with this; a line it begins holds
// nothing else.
constexpr std::u16string_view kVersionPrefix = u"QVX Basic";

constexpr std::u16string_view kLineEnd = u"\r\n";

}  // namespace

std::u16string PackKeywords(const KeywordList& sorted) {
  size_t total = kLineEnd.size();
  for (const std::u16string& keyword : sorted) total += keyword.size() + 1 + kLineEnd.size();

  std::u16string result;
  result.reserve(total);
  std::u16string line;
  auto close_line = [&] {
    result += line;
    result += kLineEnd;
    line.clear();
  };
  for (const std::u16string& keyword : sorted) {
    // The blank that will follow the keyword does not count against the width.
    if (line.size() + keyword.size() > kLineWidth || line.starts_with(kVersionPrefix)) {
      close_line();
    }
    line += keyword;
    line += u' ';
  }
  close_line();
  return result;
}

void ExportKeywords(KeywordList& keywords, OutputPane& pane, Clipboard& clipboard) {
  SortKeywordList(keywords);
  pane.Clear();
  const std::u16string packed = PackKeywords(keywords);
  // One call: the pane then holds the packed text exactly, with an empty last
  // line behind its final CR LF.
  pane.AppendLine(packed);
  clipboard.CopyToClipboard(packed);
}

}  // namespace qvx
