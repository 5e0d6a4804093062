// Hover: the keyword that stands at a position, and what is known of it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "cli/lsp/keyword_index.h"
#include "cli/lsp/source_files.h"
#include "cli/lsp/text_document.h"

namespace qvx {

struct KeywordAtPosition {
  std::uint32_t line = 0;
  std::uint32_t start = 0;  // the keyword's columns, in the agreed encoding
  std::uint32_t end = 0;
  const IndexedKeyword* keyword = nullptr;
};

// The keyword whose characters include the one at `position`; nullopt when
// there is none, or no such line.
std::optional<KeywordAtPosition> KeywordAt(const KeywordIndex& index, const TextDocument& document,
                                           TextPosition position, PositionEncoding encoding);

enum class TextFormat { kMarkdown, kPlainText };

// What a keyword is, where it is defined and the interpreter's version, in
// UTF-8, for completion items and hovers.
std::string KeywordFacts(const IndexedKeyword& keyword, std::u16string_view version,
                         TextFormat format);

// A hover's text: the keyword's facts, then the lines of its branch in the
// sources (from its marker to the branch's end, at most 15 lines and 4096
// bytes, a cut marked with "…"), as a fenced code block in Markdown or as
// they stand in plain text. Only as much of the source is read as is shown.
std::string KeywordHover(const IndexedKeyword& keyword, const KeywordIndex& index,
                         SourceFiles& sources, TextFormat format);

}  // namespace qvx
