// The two things commands report to: the output pane of the main window and
// the system clipboard. The Qt shell implements them; tests use TextPane.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// The multi-line text area where every command reports. Lines are separated
// by line breaks; each CR LF pair in a given text is one line break.
class OutputPane {
 public:
  virtual ~OutputPane() = default;

  // Replaces the whole content by `text`; an empty text empties the pane.
  virtual void SetText(std::u16string_view text) = 0;

  // Adds `text` as the new last line: one line break goes in first when the
  // pane holds any line (an empty line counts), none after the text.
  virtual void AppendLine(std::u16string_view text) = 0;

  // Removes all text; the pane then holds no line at all.
  virtual void Clear() = 0;

  // The whole content, lines joined by CR LF, no CR LF after the last line.
  virtual std::u16string Text() const = 0;
};

// The system clipboard.
class Clipboard {
 public:
  virtual ~Clipboard() = default;

  // Replaces the clipboard's whole content by `text` as Unicode text. When
  // the clipboard can't be had, nothing changes and nothing is reported.
  virtual void CopyToClipboard(std::u16string_view text) = 0;
};

}  // namespace qvx
