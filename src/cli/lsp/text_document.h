// An open document as the editor holds it, kept in step with its changes,
// and the translation between the editor's positions (line, and a column in
// UTF-16 code units or in UTF-8 bytes, as agreed at the start) and places in
// the text. The text is held line by line, so a change costs what its lines
// hold, not what the document holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

enum class PositionEncoding { kUtf16, kUtf8 };

struct TextPosition {
  std::uint32_t line = 0;
  std::uint32_t character = 0;
};

class TextDocument {
 public:
  explicit TextDocument(std::u16string text = {});

  // The whole text, put together (costs the text's length).
  std::u16string text() const;
  std::size_t line_count() const { return lines_.size(); }
  // The line without its line break: CR LF, LF or CR.
  std::u16string_view Line(std::size_t line) const;

  // The place of `position` in the text, counted from its start (costs the
  // lines ahead of it). A line past the last is the end of the text; a column
  // past the line's end is its end; a column inside a character (between the
  // halves of a surrogate pair, or inside a UTF-8 sequence) is the
  // character's start.
  std::size_t Offset(TextPosition position, PositionEncoding encoding) const;
  // The same place counted from the start of its line; position.line must
  // be a line of the text.
  std::size_t OffsetInLine(TextPosition position, PositionEncoding encoding) const;

  // The column of `offset` within its line, in the encoding's units.
  static std::uint32_t Column(std::u16string_view line, std::size_t offset,
                              PositionEncoding encoding);

  // Replaces the text between two positions (in either order) by `text`.
  void Replace(TextPosition from, TextPosition to, PositionEncoding encoding,
               std::u16string_view text);
  void SetText(std::u16string text);

 private:
  // The line and the offset in it of `position`, as Offset places it.
  std::pair<std::size_t, std::size_t> Place(TextPosition position, PositionEncoding encoding) const;

  // Each line with its line break; the last one has none.
  std::vector<std::u16string> lines_;
};

}  // namespace qvx
