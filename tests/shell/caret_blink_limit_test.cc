#include "shell/caret_blink_limit.h"

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <chrono>
#include <vector>

#include "shell/pane_widget.h"

namespace qvx {
namespace {

using namespace std::chrono_literals;

// Counts the paints of the pane's text area: each blink of the caret is one.
class PaintCounter : public QObject {
 public:
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return QObject::eventFilter(watched, event);
  }
};

int FlashTime() { return QGuiApplication::styleHints()->cursorFlashTime(); }

class CaretBlinkLimitTest : public ::testing::Test {
 protected:
  CaretBlinkLimitTest() {
    // A quick blink, so that a few periods pass in little time.
    QGuiApplication::styleHints()->setCursorFlashTime(200);
    pane.SetText(u"Welcome!");
    pane.show();
    pane.activateWindow();
    pane.setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&pane));
    pane.viewport()->installEventFilter(&counter);
  }
  ~CaretBlinkLimitTest() override { QGuiApplication::styleHints()->setCursorFlashTime(1000); }

  // Whether the caret blinks: the text area keeps being painted without
  // anything else happening. Only for a limit that can't run out meanwhile.
  bool Blinks() {
    counter.paints = 0;
    return QTest::qWaitFor([&] { return counter.paints >= 3; }, 30000);
  }
  // Whether anything of the pane could still wake the program: the timers
  // that the pane and its parts hold (the caret's blink is one of them).
  bool HoldsNoTimer() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher->registeredTimers(&pane).isEmpty()) return false;
    for (QObject* part : pane.findChildren<QObject*>()) {
      if (!dispatcher->registeredTimers(part).isEmpty()) return false;
    }
    return true;
  }
  static bool WaitForTheStop() {
    return QTest::qWaitFor([] { return FlashTime() == 0; }, 30000);
  }

  PaneWidget pane;
  PaintCounter counter;
};

// No step depends on how fast the machine is: the blinking is watched under
// a limit too long to run out meanwhile, the stop is the flash time's change
// to zero, and the blinking that input brings back is the blink timer that
// the change back starts at once.
TEST_F(CaretBlinkLimitTest, TheCaretStopsBlinkingWithoutInputAndBlinksAgainOnInput) {
  {
    const CaretBlinkLimit never_reached(std::chrono::hours(1));
    EXPECT_TRUE(Blinks()) << "the caret blinks at first";
    EXPECT_FALSE(HoldsNoTimer()) << "the blink runs on a timer";
  }
  const CaretBlinkLimit limit(500ms);
  // Once the time without input has passed the caret stays on and nothing
  // wakes the program.
  ASSERT_TRUE(WaitForTheStop());
  EXPECT_TRUE(HoldsNoTimer());

  // Typing sets it blinking again at the desktop's period, and it stops
  // again after the next quiet spell.
  QTest::keyClick(&pane, Qt::Key_End);
  EXPECT_EQ(FlashTime(), 200);
  EXPECT_FALSE(HoldsNoTimer()) << "after a key";
  ASSERT_TRUE(WaitForTheStop());
  EXPECT_TRUE(HoldsNoTimer());

  // So does a click into the text.
  QTest::mouseClick(pane.viewport(), Qt::LeftButton);
  EXPECT_EQ(FlashTime(), 200);
  EXPECT_FALSE(HoldsNoTimer()) << "after a click";
}

// Every key starts the time without input over: however the keys are spread
// (a busy machine may delay them), the caret stops only after the whole
// limit has passed since the last one.
TEST_F(CaretBlinkLimitTest, InputStartsTheTimeWithoutInputOver) {
  constexpr qint64 kLimitMs = 600;
  QElapsedTimer clock;
  clock.start();
  qint64 last_input_ms = 0;
  std::vector<qint64> quiet_before_stop_ms;
  const auto watch = QObject::connect(
      QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, [&](int flash_time) {
        if (flash_time == 0) {
          quiet_before_stop_ms.push_back(clock.elapsed() - last_input_ms);
        }
      });
  const CaretBlinkLimit limit{std::chrono::milliseconds(kLimitMs)};
  // Keys over twice the limit: with a timer that no key restarts, the caret
  // would stop among them.
  while (clock.elapsed() < 2 * kLimitMs) {
    QTest::qWait(100);
    last_input_ms = clock.elapsed();
    QTest::keyClick(&pane, Qt::Key_Right);
  }
  ASSERT_TRUE(WaitForTheStop());
  QObject::disconnect(watch);
  ASSERT_FALSE(quiet_before_stop_ms.empty());
  // Qt's coarse timers may fire up to 5 % early, and the clock counts whole
  // milliseconds at both ends of the span.
  for (const qint64 quiet : quiet_before_stop_ms) EXPECT_GE(quiet, kLimitMs * 95 / 100 - 1);
}

}  // namespace
}  // namespace qvx
