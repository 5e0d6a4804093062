#include "shell/caret_blink_limit.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <chrono>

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
  // anything else happening.
  bool Blinks() {
    counter.paints = 0;
    return QTest::qWaitFor([&] { return counter.paints >= 3; }, 3000);
  }
  bool StaysStill() {
    counter.paints = 0;
    QTest::qWait(800);  // four blink periods
    return counter.paints == 0;
  }

  PaneWidget pane;
  PaintCounter counter;
};

TEST_F(CaretBlinkLimitTest, TheCaretStopsBlinkingWithoutInputAndBlinksAgainOnInput) {
  const CaretBlinkLimit limit(500ms);
  EXPECT_TRUE(Blinks()) << "the caret blinks at first";
  // Once the time without input has passed the caret stays on and nothing
  // wakes the program.
  ASSERT_TRUE(
      QTest::qWaitFor([] { return QGuiApplication::styleHints()->cursorFlashTime() == 0; }, 5000));
  QTest::qWait(50);
  EXPECT_TRUE(StaysStill());

  // Typing sets it blinking again at the desktop's period, and it stops
  // again after the next quiet spell.
  QTest::keyClick(&pane, Qt::Key_End);
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 200);
  EXPECT_TRUE(Blinks()) << "after a key";
  ASSERT_TRUE(
      QTest::qWaitFor([] { return QGuiApplication::styleHints()->cursorFlashTime() == 0; }, 5000));

  // So does a click into the text.
  QTest::mouseClick(pane.viewport(), Qt::LeftButton);
  EXPECT_TRUE(Blinks()) << "after a click";
}

TEST_F(CaretBlinkLimitTest, InputKeepsTheCaretBlinking) {
  const CaretBlinkLimit limit(600ms);
  for (int i = 0; i < 6; ++i) {
    QTest::qWait(200);
    QTest::keyClick(&pane, Qt::Key_Right);
  }
  // 1.2 s have passed, but never 600 ms without a key.
  EXPECT_EQ(QGuiApplication::styleHints()->cursorFlashTime(), 200);
  EXPECT_TRUE(Blinks());
}

}  // namespace
}  // namespace qvx
