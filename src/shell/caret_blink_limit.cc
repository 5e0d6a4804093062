#include "shell/caret_blink_limit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>

namespace qvx {

CaretBlinkLimit::CaretBlinkLimit(std::chrono::milliseconds timeout)
    : flash_time_(QGuiApplication::styleHints()->cursorFlashTime()) {
  idle_.setSingleShot(true);
  idle_.setInterval(timeout);
  connect(&idle_, &QTimer::timeout, this, &CaretBlinkLimit::Stop);
  qApp->installEventFilter(this);
  idle_.start();
}

CaretBlinkLimit::~CaretBlinkLimit() {
  qApp->removeEventFilter(this);
  QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
}

bool CaretBlinkLimit::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::InputMethod:
    case QEvent::FocusIn:
      // Text widgets pick the new period up at once: the caret blinks again.
      if (!idle_.isActive()) QGuiApplication::styleHints()->setCursorFlashTime(flash_time_);
      idle_.start();
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

// A flash time of zero leaves the caret on and stops the blink timers.
void CaretBlinkLimit::Stop() { QGuiApplication::styleHints()->setCursorFlashTime(0); }

}  // namespace qvx
