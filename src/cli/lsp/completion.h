// Completion: the keywords that begin with the word typed before a position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/lsp/keyword_index.h"
#include "cli/lsp/text_document.h"

namespace qvx {

struct CompletionAnswer {
  std::uint32_t line = 0;
  // The typed word's columns, in the agreed encoding: what an item replaces.
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  // At most the limit, in the order to offer them: by folded text, and of
  // keywords that differ in case only the one spelt as typed first.
  std::vector<const IndexedKeyword*> keywords;
  bool more = false;     // further keywords were left out
  std::u16string typed;  // the typed word
};

// The keywords for `position` of `document`; nullopt when the document has
// no such line. The word reaches back from the position over word
// characters.
std::optional<CompletionAnswer> CompleteAt(const KeywordIndex& index, const TextDocument& document,
                                           TextPosition position, PositionEncoding encoding,
                                           std::size_t limit);

// `keyword` as it goes on from `typed`, which begins it but for case: the
// typed part as it was typed, and the rest in the case the typed part shows
// (as Vim's 'infercase' has it): lower case where a lower-case letter was
// typed for an upper-case one, upper case where an upper-case letter after
// another letter was typed for a lower-case one and none was typed in lower
// case, else as the keyword has it. "le" gives "len$" of "LEN$", "LE" gives
// "LEFT$" of "Left$".
std::u16string WordAsTyped(std::u16string_view typed, std::u16string_view keyword);

}  // namespace qvx
