/*
 * Turns the keyword at a position into source locations, one for each place the index holds for
 * it. The source text is read only to find the keyword's columns, so a place is still reported
 * when that fails.
 */
#include "cli/lsp/definition.h"

#include "base/native_path.h"
#include "cli/lsp/hover.h"

namespace qvx {

std::vector<SourceLocation> DefinitionsAt(const KeywordIndex& index, SourceFiles& sources,
                                          const TextDocument& document, TextPosition position,
                                          PositionEncoding encoding) {
  std::vector<SourceLocation> locations;
  const std::optional<KeywordAtPosition> found = KeywordAt(index, document, position, encoding);
  if (!found) return locations;
  const std::u16string& text = found->keyword->text;
  for (const KeywordPlace& place : index.Places(*found->keyword)) {
    // Lines of a place count from 1 and those of a location from 0: 12 becomes 11, and 0 stays 0
    // instead of wrapping round.
    SourceLocation location{NativePath(place.file),
                            static_cast<std::uint32_t>(place.line > 0 ? place.line - 1 : 0)};
    const SourceText* source = sources.Get(place.file, index);
    // Without the source, or with fewer lines in it than the place expects, both columns stay 0.
    if (source != nullptr && location.line < source->line_count()) {
      // A keyword further into its line than is kept is shown at the line's start.
      const std::u16string line = source->Line(location.line, kLineKeptUnits);
      const std::size_t at = KeywordOffset(line, text, index.case_sensitive());
      if (at != std::u16string_view::npos) {
        location.start = TextDocument::Column(line, at, encoding);
        location.end = TextDocument::Column(line, at + text.size(), encoding);
      }
    }
    locations.push_back(std::move(location));
  }
  return locations;
}

}  // namespace qvx
