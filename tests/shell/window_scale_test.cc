// The window's geometry at the screen's scale: ctest runs these at
// QT_SCALE_FACTOR 1, 1.25, 1.5 and 2. The settings file holds device pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <array>
#include <cmath>

#include "settings/settings.h"
#include "shell/main_window.h"
#include "support/fake_chooser.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

std::array<int, 4> Stored(const Settings& s) { return {s.MainX, s.MainY, s.MainW, s.MainH}; }

class WindowScale : public ::testing::Test {
 protected:
  void SetUp() override {
    ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    // Odd numbers, which no ratio but 1 divides evenly.
    state.settings.MainX = 101;
    state.settings.MainY = 53;
    state.settings.MainW = 481;
    state.settings.MainH = 331;
    state.settings.BaseFolder = u"/nowhere/";
  }

  // One start of the window, as the program makes it.
  std::unique_ptr<MainWindow> Open() {
    auto window = std::make_unique<MainWindow>(state, &chooser);
    window->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
  }

  // Stores what the window gives at its end, as the program does.
  void Close(std::unique_ptr<MainWindow> window) {
    const WindowGeometry g = window->Geometry();
    window.reset();
    state.settings.MainX = g.x;
    state.settings.MainY = g.y;
    state.settings.MainW = g.width;
    state.settings.MainH = g.height;
  }

  double ratio = 1;
  ShellState state;
  test::FakeChooser chooser;
};

TEST_F(WindowScale, AHundredStartsCoverTheStoredPixelsAndStoreThemUnchanged) {
  const std::array<int, 4> stored = Stored(state.settings);
  for (int cycle = 0; cycle < 100; ++cycle) {
    std::unique_ptr<MainWindow> window = Open();
    if (cycle == 0) {
      // The stored device pixels, to within one logical pixel's rounding.
      EXPECT_NEAR(window->x() * ratio, 101, ratio);
      EXPECT_NEAR(window->y() * ratio, 53, ratio);
      EXPECT_NEAR(window->width() * ratio, 481, ratio);
      EXPECT_NEAR(window->height() * ratio, 331, ratio);
    }
    Close(std::move(window));
    ASSERT_EQ(Stored(state.settings), stored) << "after start " << cycle + 1;
  }
}

// A move or resize once the window is up (the window system reports it as it
// reports the user's) is stored in device pixels; a move keeps the stored
// size exactly, a resize the stored position.
TEST_F(WindowScale, TheUsersMoveAndResizeAreStoredInDevicePixels) {
  std::unique_ptr<MainWindow> window = Open();
  window->move(100, 80);
  QApplication::processEvents();
  WindowGeometry g = window->Geometry();
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
            (std::array{static_cast<int>(std::lround(100 * ratio)),
                        static_cast<int>(std::lround(80 * ratio)), 481, 331}));

  window->resize(300, 200);
  QApplication::processEvents();
  g = window->Geometry();
  EXPECT_EQ(
      (std::array{g.x, g.y, g.width, g.height}),
      (std::array{
          static_cast<int>(std::lround(100 * ratio)), static_cast<int>(std::lround(80 * ratio)),
          static_cast<int>(std::lround(300 * ratio)), static_cast<int>(std::lround(200 * ratio))}));
}

}  // namespace
}  // namespace qvx
