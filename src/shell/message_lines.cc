#include "shell/message_lines.h"

#include <algorithm>

namespace qvx {

namespace {

constexpr std::u16string_view kIndent = u"  ";

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Appends `line` to `out` in pieces of at most `width` characters.
void BreakLine(std::u16string_view line, std::size_t width, std::u16string& out) {
  // The indent of the lines after the first takes part of their width; a
  // width too narrow for it gets no indent.
  const std::u16string_view indent = width > 2 * kIndent.size() ? kIndent : std::u16string_view();
  std::u16string_view rest = line;
  bool first = true;
  for (;;) {
    const std::size_t room = first ? width : width - indent.size();
    if (!first) out += indent;
    if (rest.size() <= room) {
      out += rest;
      return;
    }
    std::size_t cut = 0;     // the piece's length
    std::size_t resume = 0;  // where the next piece starts
    // The last blank within reach, the piece ending before it.
    if (const std::size_t blank = rest.substr(0, room + 1).find_last_of(u' ');
        blank != std::u16string_view::npos && blank > 0) {
      cut = blank;
      resume = blank;
    } else if (const std::size_t slash = rest.substr(0, room).find_last_of(u'/');
               slash != std::u16string_view::npos && slash > 0) {
      cut = slash + 1;
      resume = cut;
    } else {
      cut = room;
      if (IsHighSurrogate(rest[cut - 1]) && cut > 1) --cut;  // a character stays whole
      resume = cut;
    }
    std::u16string_view piece = rest.substr(0, cut);
    while (!piece.empty() && piece.back() == u' ') piece.remove_suffix(1);
    out += piece;
    out += u"\r\n";
    rest.remove_prefix(resume);
    while (!rest.empty() && rest.front() == u' ') rest.remove_prefix(1);
    first = false;
  }
}

}  // namespace

std::u16string FitMessageLines(std::u16string_view text, std::size_t width) {
  width = std::max<std::size_t>(width, 1);
  std::u16string out;
  out.reserve(text.size() + text.size() / 8);
  for (;;) {
    const std::size_t end = text.find(u"\r\n");
    BreakLine(text.substr(0, end), width, out);
    if (end == std::u16string_view::npos) return out;
    out += u"\r\n";
    text.remove_prefix(end + 2);
  }
}

}  // namespace qvx
