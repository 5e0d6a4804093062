#include "cli/lsp/text_document.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/code_points.h"

namespace qvx {

namespace {

// UTF-8 bytes of the character that begins at `i` and the code units it takes.
std::pair<std::uint32_t, std::size_t> Utf8Width(std::u16string_view line, std::size_t i) {
  const char16_t c = line[i];
  if (IsHighSurrogate(c) && i + 1 < line.size() && IsLowSurrogate(line[i + 1])) return {4, 2};
  if (c < 0x80) return {1, 1};
  if (c < 0x800) return {2, 1};
  return {3, 1};  // a lone surrogate too, as the U+FFFD that UTF-8 writes for it
}

// `text` cut after each line break (CR LF, LF or CR); the last piece has no
// break and may be empty.
std::vector<std::u16string> SplitLines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  std::size_t begin = 0;
  for (std::size_t i = text.find_first_of(u"\r\n"); i != std::u16string_view::npos;
       i = text.find_first_of(u"\r\n", i + 1)) {
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.emplace_back(text.substr(begin, i + 1 - begin));
    begin = i + 1;
  }
  lines.emplace_back(text.substr(begin));
  return lines;
}

std::size_t ContentSize(std::u16string_view line) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == u'\n') --end;
  if (end > 0 && line[end - 1] == u'\r') --end;
  return end;
}

}  // namespace

TextDocument::TextDocument(std::u16string text) : lines_(SplitLines(text)) {}

void TextDocument::SetText(std::u16string text) { lines_ = SplitLines(text); }

std::u16string TextDocument::text() const {
  std::u16string whole;
  for (const std::u16string& line : lines_) whole += line;
  return whole;
}

std::u16string_view TextDocument::Line(std::size_t line) const {
  const std::u16string_view whole = lines_[line];
  return whole.substr(0, ContentSize(whole));
}

std::size_t TextDocument::OffsetInLine(TextPosition position, PositionEncoding encoding) const {
  const std::u16string_view line = Line(position.line);
  std::size_t i = 0;
  if (encoding == PositionEncoding::kUtf16) {
    i = std::min<std::size_t>(position.character, line.size());
    if (i > 0 && i < line.size() && IsHighSurrogate(line[i - 1]) && IsLowSurrogate(line[i])) --i;
  } else {
    std::uint32_t bytes = 0;
    while (i < line.size()) {
      const auto [width, units] = Utf8Width(line, i);
      if (bytes + width > position.character) break;
      bytes += width;
      i += units;
    }
  }
  return i;
}

std::pair<std::size_t, std::size_t> TextDocument::Place(TextPosition position,
                                                        PositionEncoding encoding) const {
  if (position.line >= lines_.size()) return {lines_.size() - 1, lines_.back().size()};
  return {position.line, OffsetInLine(position, encoding)};
}

std::size_t TextDocument::Offset(TextPosition position, PositionEncoding encoding) const {
  const auto [line, offset] = Place(position, encoding);
  std::size_t before = 0;
  for (std::size_t n = 0; n < line; ++n) before += lines_[n].size();
  return before + offset;
}

std::uint32_t TextDocument::Column(std::u16string_view line, std::size_t offset,
                                   PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf16) return static_cast<std::uint32_t>(offset);
  std::uint32_t bytes = 0;
  for (std::size_t i = 0; i < offset && i < line.size();) {
    const auto [width, units] = Utf8Width(line, i);
    bytes += width;
    i += units;
  }
  return bytes;
}

void TextDocument::Replace(TextPosition from, TextPosition to, PositionEncoding encoding,
                           std::u16string_view text) {
  auto begin = Place(from, encoding);
  auto end = Place(to, encoding);
  if (end < begin) std::swap(begin, end);
  // Only the lines the change touches are cut apart and put together again.
  std::u16string joined = lines_[begin.first].substr(0, begin.second);
  joined += text;
  joined.append(lines_[end.first], end.second);
  std::vector<std::u16string> pieces = SplitLines(joined);
  // Behind the last line the piece after its break is no line of its own:
  // the next line follows.
  if (end.first + 1 < lines_.size() && pieces.size() > 1 && pieces.back().empty()) {
    pieces.pop_back();
  }
  const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(begin.first);
  const std::size_t replaced = end.first - begin.first + 1;
  const std::size_t common = std::min(replaced, pieces.size());
  std::move(pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(common), first);
  if (pieces.size() > replaced) {
    lines_.insert(first + static_cast<std::ptrdiff_t>(common),
                  std::make_move_iterator(pieces.begin() + static_cast<std::ptrdiff_t>(common)),
                  std::make_move_iterator(pieces.end()));
  } else if (pieces.size() < replaced) {
    lines_.erase(first + static_cast<std::ptrdiff_t>(common),
                 first + static_cast<std::ptrdiff_t>(replaced));
  }
  // An LF that now follows a lone CR joins it: the two are one line break.
  const std::size_t at = begin.first;
  if (at > 0 && lines_[at - 1].back() == u'\r' && !lines_[at].empty() && lines_[at][0] == u'\n') {
    lines_[at - 1] += u'\n';
    lines_[at].erase(0, 1);
    if (lines_[at].empty() && at + 1 < lines_.size()) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
    }
  }
}

}  // namespace qvx
