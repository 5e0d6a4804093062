#include "shell/message_box.h"

#include <QMessageBox>

#include "shell/qt_text.h"

namespace qvx {

void ShowMessage(QWidget* parent, std::u16string_view title, std::u16string_view text) {
  QString shown = ToQString(text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  QMessageBox box(QMessageBox::NoIcon, ToQString(title), shown, QMessageBox::Ok, parent);
  // The text is shown as it stands, never taken for rich text.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace qvx
