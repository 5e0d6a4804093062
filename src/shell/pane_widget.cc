#include "shell/pane_widget.h"

#include <QEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include "shell/qt_text.h"

namespace qvx {

namespace {
constexpr QChar kLineBreak = QChar::ParagraphSeparator;  // between document blocks
constexpr QChar kLoneLf = QChar::LineSeparator;          // U+2028
constexpr QChar kLoneCr = QChar(0x240D);                 // SYMBOL FOR CARRIAGE RETURN
}  // namespace

PaneWidget::PaneWidget(QWidget* parent) : QPlainTextEdit(parent) {
  setLineWrapMode(QPlainTextEdit::NoWrap);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the buttons, as everywhere else in the window: a pane
  // that took it as a character would hold the keyboard's user in it.
  setTabChangesFocus(true);
  setReadOnly(false);
  // What the user types or deletes decides whether the pane still holds a
  // line; our own changes set the flag themselves.
  connect(document(), &QTextDocument::contentsChanged, this, [this] {
    if (!own_edit_) has_line_ = !document()->isEmpty();
  });
}

QString PaneWidget::ToDocument(std::u16string_view text) {
  QString out;
  out.reserve(static_cast<qsizetype>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      out += kLineBreak;
      ++i;
    } else if (c == u'\r') {
      out += kLoneCr;
    } else if (c == u'\n') {
      out += kLoneLf;
    } else {
      out += QChar(c);
    }
  }
  return out;
}

std::u16string PaneWidget::FromDocument(const QString& raw) {
  std::u16string out;
  out.reserve(static_cast<size_t>(raw.size()) + static_cast<size_t>(raw.size()) / 8);
  for (QChar c : raw) {
    if (c == kLineBreak) {
      out += u"\r\n";
    } else if (c == kLoneLf) {
      out += u'\n';
    } else if (c == kLoneCr) {
      out += u'\r';
    } else {
      out += c.unicode();
    }
  }
  return out;
}

bool PaneWidget::HasLine() const {
  return has_line_ || !pending_.isEmpty() || !document()->isEmpty();
}

void PaneWidget::SetText(std::u16string_view text) {
  pending_.clear();
  own_edit_ = true;
  setPlainText(ToDocument(text));
  own_edit_ = false;
  has_line_ = !text.empty();
  horizontalScrollBar()->setValue(0);
}

void PaneWidget::AppendLine(std::u16string_view text) {
  if (HasLine()) pending_ += kLineBreak;
  pending_ += ToDocument(text);
  has_line_ = true;
  if (!flush_queued_ && !pending_.isEmpty()) {
    flush_queued_ = true;
    QMetaObject::invokeMethod(this, &PaneWidget::Flush, Qt::QueuedConnection);
  }
}

void PaneWidget::Clear() {
  pending_.clear();
  own_edit_ = true;
  clear();
  own_edit_ = false;
  has_line_ = false;
}

std::u16string PaneWidget::Text() const {
  // toRawText keeps U+2028 and no-break spaces as they are (toPlainText
  // would turn them into LF and blanks).
  return FromDocument(document()->toRawText() + pending_);
}

void PaneWidget::Flush() {
  flush_queued_ = false;
  if (pending_.isEmpty()) return;
  own_edit_ = true;
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.insertText(pending_);
  own_edit_ = false;
  pending_.clear();
  // Like a caret left after the inserted text, so the last line is in view
  // and typing goes on at the end; the view then goes back to the left edge,
  // so a line wider than the pane is read from where it starts.
  QTextCursor caret = textCursor();
  caret.movePosition(QTextCursor::End);
  setTextCursor(caret);
  horizontalScrollBar()->setValue(0);
}

void PaneWidget::PaintNow() {
  Flush();
  viewport()->repaint();
}

QMimeData* PaneWidget::createMimeDataFromSelection() const {
  auto* data = new QMimeData;
  // selectedText() marks the breaks between blocks with U+2029 and keeps
  // U+2028, just as the document holds them.
  data->setText(ToQString(FromDocument(textCursor().selectedText())));
  return data;
}

bool PaneWidget::event(QEvent* event) {
  // Keys must land after the appended lines, not before them.
  if (!pending_.isEmpty() &&
      (event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod)) {
    Flush();
  }
  return QPlainTextEdit::event(event);
}

bool PaneWidget::viewportEvent(QEvent* event) {
  if (!pending_.isEmpty() &&
      (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Paint)) {
    Flush();
  }
  return QPlainTextEdit::viewportEvent(event);
}

}  // namespace qvx
