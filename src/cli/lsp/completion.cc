/*
 * Finds the word that ends at a position, looks it up in the keyword index and gives its columns
 * in the client's encoding. CompleteAt works on UTF-16 offsets inside the line and converts
 * positions only on the way in and out. WordAsTyped then fits a single keyword to the letters
 * already typed.
 */
#include "cli/lsp/completion.h"

#include <QChar>
#include <QString>
#include <algorithm>

namespace qvx {

std::optional<CompletionAnswer> CompleteAt(const KeywordIndex& index, const TextDocument& document,
                                           TextPosition position, PositionEncoding encoding,
                                           std::size_t limit) {
  if (position.line >= document.line_count()) return std::nullopt;
  const std::u16string_view line = document.Line(position.line);
  const std::size_t column = document.OffsetInLine(position, encoding);
  std::size_t start = column;
  // Steps back by whole code points, two units for one above 0xFFFF, so the word cannot start
  // inside a surrogate pair. With no word character before the position, the index is asked with
  // an empty prefix.
  while (start > 0 && IsWordCodePoint(CodePointBefore(line, start))) {
    start -= CodePointBefore(line, start) > 0xFFFF ? 2 : 1;
  }
  CompletionAnswer answer;
  answer.line = position.line;
  answer.start = TextDocument::Column(line, start, encoding);
  answer.end = TextDocument::Column(line, column, encoding);
  const std::u16string_view typed = line.substr(start, column - start);
  answer.typed = typed;
  answer.keywords = index.Complete(typed, limit, &answer.more);
  // Of keywords that differ in case only, the one that goes on as typed
  // comes first.
  if (!index.case_sensitive()) {
    // Relies on keywords with equal folded text standing side by side. With "pr" typed, the run
    // PRINT, Print, print becomes print, PRINT, Print.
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

std::u16string WordAsTyped(std::u16string_view typed, std::u16string_view keyword) {
  // An empty typed word ends here too. The length check keeps the later substr from throwing.
  if (keyword.starts_with(typed) || typed.size() > keyword.size()) return std::u16string(keyword);
  enum class Rest { kAsIs, kLower, kUpper } rest = Rest::kAsIs;
  bool typed_lower = false;
  for (std::size_t i = 0; i<typed.size(); i += CodePointAt(typed, i)> 0xFFFF ? 2 : 1) {
    if (QChar::isLower(CodePointAt(typed, i))) {
      typed_lower = true;
      if (QChar::isUpper(CodePointAt(keyword, i))) {
        rest = Rest::kLower;
        break;
      }
    }
  }
  // One capital proves nothing: "P" for "print" gives "Print", while "PR" gives "PRINT".
  if (!typed_lower) {
    bool after_letter = false;
    for (std::size_t i = 0; i<typed.size(); i += CodePointAt(typed, i)> 0xFFFF ? 2 : 1) {
      const char32_t c = CodePointAt(typed, i);
      if (after_letter && QChar::isUpper(c) && QChar::isLower(CodePointAt(keyword, i))) {
        rest = Rest::kUpper;
        break;
      }
      after_letter = QChar::isLetter(c);
    }
  }
  const std::u16string_view tail = keyword.substr(typed.size());
  const QString text =
      QString(reinterpret_cast<const QChar*>(tail.data()), static_cast<qsizetype>(tail.size()));
  const QString cased = rest == Rest::kLower   ? text.toLower()
                        : rest == Rest::kUpper ? text.toUpper()
                                               : text;
  return std::u16string(typed) + cased.toStdU16String();
}

}  // namespace qvx
