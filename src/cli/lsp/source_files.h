// The interpreter's source files as hover and definition show them: each
// read from disk when first asked for after the keyword list was read (so it
// follows every re-read), split at line feeds as the scanner counts lines,
// and decoded as the scanner decodes them, a line's part at a time: a file
// is held as its bytes, and what is shown of it has a bound.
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

// Of each line, what hover and definition look at: its first this many code
// units. The rest of a longer line is not kept.
inline constexpr std::size_t kLineKeptUnits = 64 * 1024;

class SourceText {
 public:
  // `bytes` are the file's, Windows-1252: one byte is one UTF-16 code unit,
  // so a line's offsets are the same in both. Of each line the first
  // kLineKeptUnits are kept.
  explicit SourceText(std::string_view bytes);
  std::size_t line_count() const { return lines_.size(); }
  // Line `n` (from 0) without its LF or CR LF, decoded: at most its first
  // `max_units` code units, and at most kLineKeptUnits.
  std::u16string Line(std::size_t n, std::size_t max_units) const;
  // The whole length of line `n` in code units.
  std::size_t LineLength(std::size_t n) const { return lines_[n].length; }
  // Whether the sources name a keyword on line `n` (from 0).
  bool IsMarkerLine(std::size_t n) const;
  void SetMarkerLines(std::vector<bool> marker_lines) { marker_lines_ = std::move(marker_lines); }

 private:
  struct LineSpan {
    std::size_t begin;   // in kept_
    std::size_t length;  // in the file
  };
  std::string kept_;
  std::vector<LineSpan> lines_;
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

// The start of a keyword's branch: from its marker's line `first` (from
// 0), counted from the keyword on, to where the branch ends: the next marker
// line or a closing brace at the marker's own depth (braces in strings and
// comments don't count). At most `max_lines` lines and `max_units` code
// units in all are read; the excerpt is cut there.
struct BranchExcerpt {
  std::vector<std::u16string> lines;  // the last one cut short when `cut_in_line`
  bool cut_in_line = false;           // the last line goes on past `max_units`
  bool more_lines = false;            // the branch goes on past `max_lines`
};
BranchExcerpt BranchLines(const SourceText& source, std::size_t first, std::u16string_view keyword,
                          bool case_sensitive, std::size_t max_lines, std::size_t max_units);

}  // namespace qvx
