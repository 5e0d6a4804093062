// Semantic tokens: every keyword of a document's lines, as the protocol's
// relative five-number entries (line delta, start delta, length, type,
// modifiers), type 0 a command and 1 a function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/lsp/keyword_index.h"
#include "cli/lsp/text_document.h"

namespace qvx {

// The tokens of lines [first_line, end_line) of `document` (end_line past the
// last line means to the end); the first token's line delta counts from line 0.
std::vector<std::uint32_t> SemanticTokens(const KeywordIndex& index, const TextDocument& document,
                                          PositionEncoding encoding, std::size_t first_line,
                                          std::size_t end_line);

}  // namespace qvx
