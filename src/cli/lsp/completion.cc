#include "cli/lsp/completion.h"

#include <algorithm>

namespace qvx {

std::optional<CompletionAnswer> CompleteAt(const KeywordIndex& index, const TextDocument& document,
                                           TextPosition position, PositionEncoding encoding,
                                           std::size_t limit) {
  if (position.line >= document.line_count()) return std::nullopt;
  const std::u16string_view line = document.Line(position.line);
  const std::size_t column = document.OffsetInLine(position, encoding);
  std::size_t start = column;
  while (start > 0 && IsWordCodePoint(CodePointBefore(line, start))) {
    start -= CodePointBefore(line, start) > 0xFFFF ? 2 : 1;
  }
  CompletionAnswer answer;
  answer.line = position.line;
  answer.start = TextDocument::Column(line, start, encoding);
  answer.end = TextDocument::Column(line, column, encoding);
  const std::u16string_view typed = line.substr(start, column - start);
  answer.keywords = index.Complete(typed, limit, &answer.more);
  // Of keywords that differ in case only, the one that goes on as typed
  // comes first.
  if (!index.case_sensitive()) {
    for (auto run = answer.keywords.begin(); run != answer.keywords.end();) {
      const std::u16string key = FoldCase((*run)->text);
      auto end = run + 1;
      while (end != answer.keywords.end() && FoldCase((*end)->text) == key) ++end;
      if (end - run > 1) {
        std::stable_partition(run, end, [typed](const IndexedKeyword* keyword) {
          return keyword->text.starts_with(typed);
        });
      }
      run = end;
    }
  }
  return answer;
}

}  // namespace qvx
