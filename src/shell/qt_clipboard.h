// The system clipboard through Qt.
#pragma once

#include "base/output_pane.h"

namespace qvx {

class QtClipboard : public Clipboard {
 public:
  // Replaces the clipboard's content (the CLIPBOARD selection on X11) by
  // `text` as Unicode text; an empty text leaves an empty text there.
  void CopyToClipboard(std::u16string_view text) override;
};

}  // namespace qvx
