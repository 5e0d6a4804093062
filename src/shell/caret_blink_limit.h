// The text caret blinks only while the user is at work: after a while
// without input it stays on, and the next input sets it blinking again, as
// GTK desktops do (gtk-cursor-blink-timeout). A caret that blinks forever
// would wake the idle program twice a second.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace qvx {

class CaretBlinkLimit : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{10000};

  // Watches the input of the whole application from now on; the caret stops
  // blinking once `timeout` has passed without a key or mouse press, an
  // input-method event or a change of focus. Needs a QApplication.
  explicit CaretBlinkLimit(std::chrono::milliseconds timeout = kDefaultTimeout);
  ~CaretBlinkLimit() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();

  QTimer idle_;
  int flash_time_;  // the desktop's own blink period, restored on input
};

}  // namespace qvx
