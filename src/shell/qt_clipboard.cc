/*
 * Hands UTF-16 text to the desktop through the running application's QClipboard.
 */
#include "shell/qt_clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "shell/qt_text.h"

namespace qvx {

void QtClipboard::CopyToClipboard(std::u16string_view text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  // With no clipboard object the text is dropped, and the caller isn't told.
  if (clipboard == nullptr) return;
  clipboard->setText(ToQString(text), QClipboard::Clipboard);
}

}  // namespace qvx
