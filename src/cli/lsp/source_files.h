// The interpreter's source files as hover and definition show them: each
// read from disk when first asked for after the keyword list was read (so it
// follows every re-read), decoded as the scanner decodes them, and split at
// line feeds as the scanner counts lines.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/source_path.h"
#include "cli/lsp/keyword_index.h"

namespace qvx {

class SourceText {
 public:
  explicit SourceText(std::u16string text);
  std::size_t line_count() const { return line_starts_.size(); }
  // Line `n` (from 0) without its LF or CR LF.
  std::u16string_view Line(std::size_t n) const;
  // Whether the sources name a keyword on line `n` (from 0).
  bool IsMarkerLine(std::size_t n) const;
  void SetMarkerLines(std::vector<bool> marker_lines) { marker_lines_ = std::move(marker_lines); }

 private:
  std::u16string text_;
  std::vector<std::size_t> line_starts_;
  std::vector<bool> marker_lines_;
};

class SourceFiles {
 public:
  // The text of `file`, with the lines where `index` has its keywords
  // marked; nullptr when the file can't be read.
  const SourceText* Get(const SourcePath& file, const KeywordIndex& index);
  // Drops what was read: the next Get reads the disk again.
  void Forget() { files_.clear(); }

 private:
  std::map<std::u16string, std::optional<SourceText>> files_;
};

// Where `keyword` stands in `line` (ignoring case unless case_sensitive):
// its offset, or npos.
std::size_t KeywordOffset(std::u16string_view line, std::u16string_view keyword,
                          bool case_sensitive);

// The lines of a keyword's branch: from its marker's line `first` (from 0),
// counted from the keyword on, to where the branch ends: the next marker
// line or a closing brace at the marker's own depth (braces in strings and
// comments don't count), at most `max_lines`.
std::vector<std::u16string_view> BranchLines(const SourceText& source, std::size_t first,
                                             std::u16string_view keyword, bool case_sensitive,
                                             std::size_t max_lines);

}  // namespace qvx
