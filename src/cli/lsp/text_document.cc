#include "cli/lsp/text_document.h"

#include <algorithm>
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

}  // namespace

TextDocument::TextDocument(std::u16string text) : text_(std::move(text)) { FindLines(); }

void TextDocument::SetText(std::u16string text) {
  text_ = std::move(text);
  FindLines();
}

void TextDocument::FindLines() {
  line_starts_.assign(1, 0);
  for (std::size_t i = 0; i < text_.size(); ++i) {
    if (text_[i] == u'\r' && i + 1 < text_.size() && text_[i + 1] == u'\n') ++i;
    if (text_[i] == u'\n' || text_[i] == u'\r') line_starts_.push_back(i + 1);
  }
}

std::u16string_view TextDocument::Line(std::size_t line) const {
  const std::size_t begin = line_starts_[line];
  std::size_t end = line + 1 < line_starts_.size() ? line_starts_[line + 1] : text_.size();
  if (end > begin && text_[end - 1] == u'\n') --end;
  if (end > begin && text_[end - 1] == u'\r') --end;
  return std::u16string_view(text_).substr(begin, end - begin);
}

std::size_t TextDocument::Offset(TextPosition position, PositionEncoding encoding) const {
  if (position.line >= line_starts_.size()) return text_.size();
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
  return line_starts_[position.line] + i;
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
  std::size_t begin = Offset(from, encoding);
  std::size_t end = Offset(to, encoding);
  if (end < begin) std::swap(begin, end);
  text_.replace(begin, end - begin, text);
  FindLines();
}

}  // namespace qvx
