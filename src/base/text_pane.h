// An OutputPane and a Clipboard held in memory: the same line rules as the
// window's pane, for running commands without a window.
#pragma once

#include "base/output_pane.h"

namespace qvx {

class TextPane : public OutputPane {
 public:
  void SetText(std::u16string_view text) override;
  void AppendLine(std::u16string_view text) override;
  void Clear() override;
  std::u16string Text() const override;

 private:
  std::u16string text_;
  bool has_line_ = false;  // an empty line still counts as a line
};

class TextClipboard : public Clipboard {
 public:
  void CopyToClipboard(std::u16string_view text) override;
  const std::u16string& Content() const { return content_; }
  int CopyCount() const { return copies_; }

 private:
  std::u16string content_;
  int copies_ = 0;
};

}  // namespace qvx
