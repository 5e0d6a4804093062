// Go to definition: the places in the interpreter's sources where the
// keyword at a position is named, each the line of its marker.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/lsp/keyword_index.h"
#include "cli/lsp/source_files.h"
#include "cli/lsp/text_document.h"

namespace qvx {

struct SourceLocation {
  std::string path;        // the source's file-system name, as NativePath gives it
  std::uint32_t line = 0;  // from 0
  // The keyword's columns in that line, in the agreed encoding; both 0 when
  // the line no longer holds it.
  std::uint32_t start = 0;
  std::uint32_t end = 0;
};

// Every place the sources name the keyword at `position` (or one equal to
// it); empty when no keyword stands there.
std::vector<SourceLocation> DefinitionsAt(const KeywordIndex& index, SourceFiles& sources,
                                          const TextDocument& document, TextPosition position,
                                          PositionEncoding encoding);

}  // namespace qvx
