/*
 * Walks the requested lines in order and appends five numbers per match to one flat vector,
 * carrying the last token's line and start along for the deltas.
 */
#include "cli/lsp/semantic_tokens.h"

#include <algorithm>

namespace qvx {

std::vector<std::uint32_t> SemanticTokens(const KeywordIndex& index, const TextDocument& document,
                                          PositionEncoding encoding, std::size_t first_line,
                                          std::size_t end_line) {
  std::vector<std::uint32_t> data;
  std::size_t previous_line = 0;
  std::uint32_t previous_start = 0;
  // A first_line at or past the clamped end gives an empty result.
  end_line = std::min(end_line, document.line_count());
  for (std::size_t n = first_line; n < end_line; ++n) {
    const std::u16string_view line = document.Line(n);
    // Columns are counted on from the previous token, so a line costs one
    // pass whatever the encoding.
    std::size_t counted_to = 0;
    std::uint32_t counted = 0;
    const auto column = [&](std::size_t offset) {
      // Offsets must not go down within a line: a smaller one would wrap this unsigned
      // subtraction.
      counted += TextDocument::Column(line.substr(counted_to), offset - counted_to, encoding);
      counted_to = offset;
      return counted;
    };
    for (const KeywordMatch& match : index.FindInLine(line)) {
      const std::uint32_t start = column(match.begin);
      const std::uint32_t end = column(match.begin + match.length);
      const bool same_line = n == previous_line && !data.empty();
      data.push_back(static_cast<std::uint32_t>(n - previous_line));
      data.push_back(same_line ? start - previous_start : start);
      data.push_back(end - start);
      data.push_back(match.keyword->kind == KeywordKind::kFunction ? 1 : 0);
      data.push_back(0);
      previous_line = n;
      previous_start = start;
    }
  }
  return data;
}

}  // namespace qvx
