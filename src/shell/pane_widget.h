// The output pane of the main window: an editable, unwrapped text area with
// both scroll bars, implementing the OutputPane line rules on a
// QPlainTextEdit. Tab and Shift+Tab move the focus on, as in the rest of
// the window.
//
// Line breaks: each CR LF pair of a given text is one line of the document.
// A lone CR or a lone LF (one that is not part of a CR LF pair) stays a
// character of its line, so that Text() gives it back unchanged and a
// clipboard copy made from Text() carries the keywords byte for byte. On
// screen a lone LF shows as U+2028 (a visual break inside the line) and a
// lone CR as U+240D ("␍"). The price: U+2028, U+2029 and U+240D given in a
// text come back from Text() as LF, CR LF and CR.
//
// Appending is buffered: AppendLine collects the new lines and the document
// takes them in one insert when the event loop runs again, when the user
// touches the pane, or at Flush(). Text() always includes them. This keeps a
// command that appends hundreds of thousands of lines fast.
#pragma once

#include <QPlainTextEdit>
#include <QString>

#include "base/output_pane.h"

namespace qvx {

class PaneWidget : public QPlainTextEdit, public OutputPane {
  Q_OBJECT

 public:
  explicit PaneWidget(QWidget* parent = nullptr);

  // Replaces the content and scrolls back to the left edge.
  void SetText(std::u16string_view text) override;
  // Adds `text` as the new last line; the view follows to the last line,
  // at the left edge.
  void AppendLine(std::u16string_view text) override;
  void Clear() override;
  // The document's text, with what the user typed, plus any lines not yet
  // flushed; lines joined by CR LF.
  std::u16string Text() const override;

  // Moves lines appended since the last flush into the document.
  void Flush();
  // Flushes and paints the pane now, for a command that runs on.
  void PaintNow();

  // The document form of a pane text and back (see the header comment).
  static QString ToDocument(std::u16string_view text);
  static std::u16string FromDocument(const QString& raw);

 protected:
  // A copy from the pane carries the lines as Text() gives them: CR LF
  // between lines, lone CR and LF as they were appended.
  QMimeData* createMimeDataFromSelection() const override;
  bool event(QEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  bool HasLine() const;

  QString pending_;        // appended lines in document form, not yet inserted
  bool has_line_ = false;  // an empty line put in by AppendLine counts too
  bool own_edit_ = false;  // the document is being changed by this class
  bool flush_queued_ = false;
};

}  // namespace qvx
