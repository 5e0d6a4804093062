#include "cli/lsp/source_files.h"

#include <algorithm>

#include "base/text_codec.h"
#include "keywords/read_source_text.h"

namespace qvx {

namespace {

// The braces of C++ code, with strings, characters and comments passed over;
// a block comment goes on across lines.
class BraceCounter {
 public:
  // Counts the braces of `line`; stops at the first brace that brings the
  // depth back to 0 or below it, and returns that depth (else the depth at
  // the line's end).
  int Line(std::u16string_view line, std::size_t from = 0) {
    for (std::size_t i = from; i < line.size(); ++i) {
      const char16_t c = line[i];
      const char16_t next = i + 1 < line.size() ? line[i + 1] : u'\0';
      if (in_comment_) {
        if (c == u'*' && next == u'/') {
          in_comment_ = false;
          ++i;
        }
      } else if (quote_ != 0) {
        if (c == u'\\') {
          ++i;
        } else if (c == quote_) {
          quote_ = 0;
        }
      } else if (c == u'/' && next == u'/') {
        break;
      } else if (c == u'/' && next == u'*') {
        in_comment_ = true;
        ++i;
      } else if (c == u'"' || c == u'\'') {
        quote_ = c;
      } else if (c == u'{') {
        ++depth_;
      } else if (c == u'}' && --depth_ <= 0) {
        return depth_;
      }
    }
    quote_ = 0;  // a string ends with its line
    return depth_ == 0 ? 1 : depth_;
  }

 private:
  int depth_ = 0;
  char16_t quote_ = 0;
  bool in_comment_ = false;
};

}  // namespace

SourceText::SourceText(std::string_view bytes) {
  for (std::size_t begin = 0;;) {
    const std::size_t feed = bytes.find('\n', begin);
    std::size_t end = feed == std::string_view::npos ? bytes.size() : feed;
    if (end > begin && bytes[end - 1] == '\r') --end;
    lines_.push_back({kept_.size(), end - begin});
    kept_.append(bytes.substr(begin, std::min(end - begin, kLineKeptUnits)));
    if (feed == std::string_view::npos) break;
    begin = feed + 1;
  }
}

std::u16string SourceText::Line(std::size_t n, std::size_t max_units) const {
  const std::size_t kept = std::min(lines_[n].length, kLineKeptUnits);
  return DecodeWindows1252(
      std::string_view(kept_).substr(lines_[n].begin, std::min(kept, max_units)));
}

bool SourceText::IsMarkerLine(std::size_t n) const {
  return n < marker_lines_.size() && marker_lines_[n];
}

const SourceText* SourceFiles::Get(const SourcePath& file, const KeywordIndex& index) {
  auto [it, added] = files_.try_emplace(file.str());
  if (added) {
    if (std::optional<SourceBytes> bytes = ReadSourceBytes(file)) {
      SourceText& text = it->second.emplace(bytes->view());
      std::vector<bool> markers(text.line_count(), false);
      index.ForEachPlace([&](const KeywordPlace& place) {
        if (place.line >= 1 && place.line <= markers.size() && place.file == file) {
          markers[place.line - 1] = true;
        }
      });
      text.SetMarkerLines(std::move(markers));
    }
  }
  return it->second ? &*it->second : nullptr;
}

std::size_t KeywordOffset(std::u16string_view line, std::u16string_view keyword,
                          bool case_sensitive) {
  if (keyword.empty()) return std::u16string_view::npos;
  if (case_sensitive) return line.find(keyword);
  return FoldCase(line).find(FoldCase(keyword));
}

BranchExcerpt BranchLines(const SourceText& source, std::size_t first, std::u16string_view keyword,
                          bool case_sensitive, std::size_t max_lines, std::size_t max_units) {
  BranchExcerpt excerpt;
  BraceCounter braces;
  std::size_t units_left = max_units;
  for (std::size_t n = first; n < source.line_count(); ++n) {
    if (n > first && source.IsMarkerLine(n)) break;
    if (excerpt.lines.size() == max_lines || units_left == 0) {
      excerpt.more_lines = true;
      break;
    }
    // Only what is shown is read: a line past the bound is cut there, and
    // the branch with it.
    std::u16string line = source.Line(n, units_left);
    const bool cut = line.size() < source.LineLength(n);
    units_left -= line.size();
    // On the marker's line, braces count from behind the keyword's quote.
    std::size_t from = 0;
    if (n == first) {
      const std::size_t at = KeywordOffset(line, keyword, case_sensitive);
      if (at != std::u16string_view::npos) {
        from = at + keyword.size();
        if (from < line.size() && line[from] == u'"') ++from;
      }
    }
    const int depth = braces.Line(line, from);
    // A brace that closes the block around the branch ends it before its line.
    if (depth < 0 && n > first) break;
    excerpt.lines.push_back(std::move(line));
    if (cut) {
      excerpt.cut_in_line = true;
      break;
    }
    if (depth <= 0) break;
  }
  return excerpt;
}

}  // namespace qvx
