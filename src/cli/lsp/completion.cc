#include "cli/lsp/completion.h"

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
  answer.keywords = index.Complete(line.substr(start, column - start), limit, &answer.more);
  return answer;
}

}  // namespace qvx
