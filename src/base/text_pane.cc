/*
 * Holds the pane's text and the last copy in plain strings; has_line_, not whether text_ is empty,
 * decides if AppendLine first adds CR LF.
 */
#include "base/text_pane.h"

namespace qvx {

void TextPane::SetText(std::u16string_view text) {
  text_.assign(text);
  has_line_ = !text_.empty();
}

void TextPane::AppendLine(std::u16string_view text) {
  if (has_line_) text_ += u"\r\n";
  text_ += text;
  has_line_ = true;
}

void TextPane::Clear() {
  text_.clear();
  has_line_ = false;
}

std::u16string TextPane::Text() const { return text_; }

void TextClipboard::CopyToClipboard(std::u16string_view text) {
  content_.assign(text);
  ++copies_;
}

}  // namespace qvx
