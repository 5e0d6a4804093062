// The window's geometry at the screen's scale: ctest runs these at
// QT_SCALE_FACTOR 1, 1.25, 1.5 and 2, and on screens of several sizes. The
// settings file holds the position in device pixels and the client size in
// logical pixels, the unit of the buttons and the pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <array>
#include <cmath>

#include "settings/settings.h"
#include "shell/main_window.h"
#include "support/fake_chooser.h"
#include "support/qt_helpers.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

std::array<int, 4> Stored(const Settings& s) { return {s.MainX, s.MainY, s.MainW, s.MainH}; }

int Times(int value, double ratio) { return static_cast<int>(std::lround(value * ratio)); }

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

TEST_F(WindowScale, AHundredStartsOpenAtTheStoredValuesAndStoreThemUnchanged) {
  const std::array<int, 4> stored = Stored(state.settings);
  for (int cycle = 0; cycle < 100; ++cycle) {
    std::unique_ptr<MainWindow> window = Open();
    if (cycle == 0) {
      // The stored device pixels, to within one logical pixel's rounding;
      // the client size exactly, in logical pixels.
      EXPECT_NEAR(window->x() * ratio, 101, ratio);
      EXPECT_NEAR(window->y() * ratio, 53, ratio);
      EXPECT_EQ(window->size(), QSize(481, 331));
    }
    Close(std::move(window));
    ASSERT_EQ(Stored(state.settings), stored) << "after start " << cycle + 1;
  }
}

// A move or resize once the window is up (the window system reports it as it
// reports the user's): the position is stored in device pixels, the size in
// logical ones; a move keeps the stored size exactly, a resize the stored
// position.
TEST_F(WindowScale, TheUsersMoveAndResizeAreStored) {
  std::unique_ptr<MainWindow> window = Open();
  window->move(100, 80);
  QApplication::processEvents();
  WindowGeometry g = window->Geometry();
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
            (std::array{Times(100, ratio), Times(80, ratio), 481, 331}));

  window->resize(400, 200);
  QApplication::processEvents();
  g = window->Geometry();
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
            (std::array{Times(100, ratio), Times(80, ratio), 400, 200}));

  // The stored size opens the same layout at the next start.
  Close(std::move(window));
  window = Open();
  EXPECT_EQ(window->size(), QSize(400, 200));
}

// At a fractional scale, what the window system reports back for the window
// the program placed can be one logical pixel off (Qt rounds the frame's
// margins apart from the corner, the far edges apart from the near ones):
// that changes nothing stored. At a whole scale no rounding happens, and
// the same report is a move and a resize of the user's.
TEST_F(WindowScale, ARoundingOfTheScaleIsNoMoveOfTheUsers) {
  const bool fractional = ratio != std::floor(ratio);
  std::unique_ptr<MainWindow> window = Open();
  const QPoint at = window->pos();
  window->move(at + QPoint(1, -1));
  window->resize(window->size() + QSize(-1, 1));
  QApplication::processEvents();
  const WindowGeometry g = window->Geometry();
  if (fractional) {
    EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{101, 53, 481, 331}));
  } else {
    const QPoint device = at + QPoint(1, -1);
    EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}),
              (std::array{Times(device.x(), ratio), Times(device.y(), ratio), 480, 332}));
  }
  // Two pixels are more than rounding, at every scale.
  window->move(at + QPoint(2, 0));
  QApplication::processEvents();
  EXPECT_EQ(window->Geometry().x, Times(at.x() + 2, ratio));
}

// The window as a first start makes it, and as a file written at 100 % left
// it (sizes then were device pixels, which at 100 % are logical ones): at any
// scale and on any screen all six buttons lie inside the window and on the
// screen, and the frame lies on the screen.
TEST(WindowOnScreen, AllSixButtonsAreOnTheScreen) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    const char* what;
    int x, y, w, h;
  } cases[] = {
      {"defaults", 200, 200, 680, 330},
      {"a large window at 100 %", 40, 30, 1000, 700},
      {"the bottom-right corner at 100 %", 1800, 1000, 680, 330},
      {"a size below the buttons", 0, 0, 100, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ShellState state;
    state.settings.MainX = c.x;
    state.settings.MainY = c.y;
    state.settings.MainW = c.w;
    state.settings.MainH = c.h;
    state.settings.BaseFolder = u"/nowhere/";
    test::FakeChooser chooser;
    MainWindow window(state, &chooser);
    window.Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_TRUE(room.contains(window.frameGeometry()))
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
        << window.frameGeometry().width() << "x" << window.frameGeometry().height();
    for (const char* name : {"configButton", "downloadButton", "refreshButton", "sortButton",
                             "exportButton", "helpButton"}) {
      const auto& button = test::Child<QPushButton>(window, name);
      EXPECT_TRUE(window.rect().contains(button.geometry())) << name;
      EXPECT_TRUE(room.contains(QRect(button.mapToGlobal(QPoint(0, 0)), button.size()))) << name;
    }
    const WindowGeometry g = window.Geometry();
    EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{c.x, c.y, c.w, c.h}))
        << "fitting the window onto the screen is no reason to change the file";
  }
}

}  // namespace
}  // namespace qvx
