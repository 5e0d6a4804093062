#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QFontInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>

#include "editors/editor_install.h"
#include "settings/settings_file.h"
#include "shell/message_lines.h"
#include "shell/pane_widget.h"
#include "shell/qt_text.h"
#include "shell/run_shell.h"
#include "support/fake_chooser.h"
#include "support/next_modal.h"
#include "support/qt_helpers.h"
#include "support/qt_print.h"
#include "support/sample_keywords.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

// The six buttons in creation order.
const char* const kButtonNames[] = {"configButton", "downloadButton", "refreshButton",
                                    "sortButton",   "exportButton",   "helpButton"};

using test::Child;
using test::FakeChooser;
using test::OnNextModal;
using test::ReadFileBytes;
using test::TempDir;
using test::WorkingDir;
using test::WriteFileBytes;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.settings.MainX = 120;
    state.settings.MainY = 90;
    state.settings.MainW = 600;
    state.settings.MainH = 300;
    state.settings.BaseFolder = ToU16(QString::fromStdString(dir.path().string())) + u"/";
  }

  MainWindow& Open() {
    window = std::make_unique<MainWindow>(state, &chooser);
    window->Start();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
  }
  PaneWidget& Pane() const { return Child<PaneWidget>(*window, "pane"); }
  QPushButton& Button(const char* name) const { return Child<QPushButton>(*window, name); }
  QRect PaneRect() const { return Pane().geometry(); }
  QLabel& StatusLine() const { return Child<QLabel>(*window, "statusLine"); }
  // Whether the pane shows every line whole, nothing hidden to the right.
  bool NothingCutOff() {
    QApplication::processEvents();
    return Pane().horizontalScrollBar()->maximum() == 0;
  }
  void Press(const char* name) { QTest::mouseClick(&Button(name), Qt::LeftButton); }

  TempDir dir;
  WorkingDir cwd{dir.path()};
  ShellState state;
  FakeChooser chooser;  // answers empty, as a cancelled chooser does
  std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowTest, OpensAtStoredGeometryWithItsFrameAndTitle) {
  MainWindow& w = Open();
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.pos(), QPoint(120, 90));
  EXPECT_EQ(w.size(), QSize(600, 300));
  const WindowGeometry g = w.Geometry();
  EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{120, 90, 600, 300}));
  EXPECT_EQ(w.windowTitle(), QStringLiteral("QVX4179Basic Keyword / Function list"));
  EXPECT_FALSE(w.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized));

  const Qt::WindowFlags flags = w.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);  // not a tool window
  EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
  EXPECT_TRUE(flags & Qt::WindowTitleHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);

  EXPECT_TRUE(w.autoFillBackground());
  EXPECT_EQ(w.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Button));
  EXPECT_EQ(Pane().Text(), u"Welcome!");
}

// A stored geometry beyond the screen opens a window whose frame lies fully
// on it, moved and made no larger than it must be; the stored values stay as
// they were, since only the user's own move or resize changes them.
TEST_F(MainWindowTest, AStoredGeometryBeyondTheScreenOpensOnItAndIsKept) {
  const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LT(room.width(), 100000);
  const int most = 2147483647;
  const struct {
    int x, y, w, h;
    bool moved_x, moved_y, shrunk;  // what the window's frame must touch
  } cases[] = {
      {120, 90, most, most, true, true, true},
      {5000, 90, 600, 300, true, false, false},
      {-most - 1, -400, 600, 300, true, true, false},
      {room.right() - 100, room.bottom() - 100, 600, room.height() + 5, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
    state.settings.MainX = c.x;
    state.settings.MainY = c.y;
    state.settings.MainW = c.w;
    state.settings.MainH = c.h;
    MainWindow& w = Open();
    const QRect frame = w.frameGeometry();
    EXPECT_TRUE(room.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    if (!c.moved_x) {
      EXPECT_EQ(frame.x(), c.x);
    }
    if (!c.moved_y) {
      EXPECT_EQ(frame.y(), c.y);
    }
    if (c.shrunk) {
      EXPECT_EQ(frame.height(), room.height());
    } else {
      EXPECT_EQ(w.size(), QSize(c.w, c.h));
    }
    const WindowGeometry g = w.Geometry();
    EXPECT_EQ((std::array{g.x, g.y, g.width, g.height}), (std::array{c.x, c.y, c.w, c.h}));
    EXPECT_EQ(PaneRect().size(), w.size() - QSize(15, 35));
    window.reset();
  }
}

TEST_F(MainWindowTest, ControlsTable) {
  struct Row {
    const char* name;
    QRect rect;
    const char* label;
  };
  const Row rows[] = {
      {"configButton", {5, 5, 65, 20}, "&Config"},
      {"downloadButton", {70, 5, 65, 20}, "&Download"},
      {"refreshButton", {135, 5, 65, 20}, "&Refresh"},
      {"sortButton", {200, 5, 65, 20}, "&Sort"},
      {"exportButton", {265, 5, 65, 20}, "&Export"},
      {"helpButton", {330, 5, 20, 20}, "?"},
  };
  Open();
  EXPECT_EQ(PaneRect(), QRect(5, 28, 600 - 15, 300 - 35));  // no size event at the show
  EXPECT_EQ(window->findChildren<QPushButton*>(Qt::FindDirectChildrenOnly).size(), 6);
  for (const Row& row : rows) {
    QPushButton* button = &Button(row.name);
    EXPECT_EQ(button->geometry(), row.rect) << row.label;
    EXPECT_EQ(button->text(), QString::fromUtf8(row.label));
    EXPECT_TRUE(button->isVisible());
    // The UI font's face, at most at its size (see ButtonLabelsFit).
    EXPECT_EQ(button->font().family(), QApplication::font().family());
    EXPECT_LE(QFontInfo(button->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize());
  }
}

// What assistive technology reads: the window as a window under its title,
// and a name for every part, the "?" button and the pane included.
TEST_F(MainWindowTest, EveryPartHasAnAccessibleName) {
  Open();
  const auto name_of = [](QObject* object) {
    QAccessibleInterface* part = QAccessible::queryAccessibleInterface(object);
    return part != nullptr ? part->text(QAccessible::Name) : QStringLiteral("<none>");
  };
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(window.get());
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->role(), QAccessible::Window);
  EXPECT_EQ(top->text(QAccessible::Name), window->windowTitle());
  EXPECT_EQ(name_of(&Pane()), QStringLiteral("Output"));
  EXPECT_EQ(name_of(&Button("helpButton")), QStringLiteral("Help"));
  EXPECT_EQ(name_of(&Button("configButton")), QStringLiteral("Config"));
  EXPECT_EQ(name_of(&Child<QProgressBar>(*window, "progressBar")),
            QStringLiteral("Download progress"));
  // The status line reads as what it says, whole even where the screen
  // shortens it, and as "Status" while it says nothing.
  EXPECT_EQ(name_of(&StatusLine()), QStringLiteral("Status"));
  state.keywords = {u"b", u"a"};
  Press("sortButton");
  EXPECT_EQ(name_of(&StatusLine()), QStringLiteral("2 keywords copied to the clipboard"));
}

// Every line the program writes is read whole at the default size: the pane
// shows a message line's full width without scrolling.
TEST_F(MainWindowTest, AMessageLineFitsThePaneAtTheDefaultSize) {
  state.settings.MainW = 680;
  state.settings.MainH = 330;
  Open();
  QApplication::processEvents();
  const QFontMetrics metrics(Pane().font());
  const int text_width = metrics.horizontalAdvance(QString(int(kMessageWidth), QLatin1Char('W')));
  const int margins = 2 * static_cast<int>(std::ceil(Pane().document()->documentMargin()));
  EXPECT_LE(text_width + margins, Pane().viewport()->width());
  Pane().SetText(FitMessageLines(std::u16string(3 * kMessageWidth, u'W')));
  EXPECT_TRUE(NothingCutOff());
}

// Each label fits inside its button, within the style's frame and button
// margin, at any application font; the buttons keep their places, and the
// label font is never made smaller than it must be.
TEST_F(MainWindowTest, ButtonLabelsFitAtAnyApplicationFont) {
  const QFont before = QApplication::font();
  Open();
  for (const int points : {7, 11, 14, 24}) {
    SCOPED_TRACE(points);
    QFont font = before;
    font.setPointSize(points);
    QApplication::setFont(font);  // the open window follows, as on a desktop change
    const int ui_pixels = QFontInfo(font).pixelSize();
    QApplication::processEvents();  // the change reaches the window as an event
    int largest = 0;
    for (const char* name : kButtonNames) {
      QPushButton* button = &Button(name);
      EXPECT_EQ(button->height(), 20);
      QStyleOptionButton option;
      option.initFrom(button);
      option.text = button->text().remove(QLatin1Char('&'));  // the label as drawn
      const QRect inside =
          button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
      const QFontMetrics metrics(button->font());
      EXPECT_LE(metrics.horizontalAdvance(option.text) + margin, inside.width())
          << button->text().toStdString();
      EXPECT_LE(metrics.height(), inside.height()) << button->text().toStdString();
      largest = std::max(largest, QFontInfo(button->font()).pixelSize());
    }
    EXPECT_LE(largest, ui_pixels);
    if (points == 7) {
      EXPECT_EQ(largest, ui_pixels) << "a small font needs no shrinking";
    } else if (points >= 14) {
      EXPECT_LT(largest, ui_pixels) << "a large font must shrink";
    }
  }
  QApplication::setFont(before);
}

TEST_F(MainWindowTest, EnterAndSpacePressTheFocusedButton) {
  Open();
  state.keywords = {u"b", u"a"};
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    SCOPED_TRACE(key);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QWidget* sort = &Button("sortButton");
    sort->setFocus();
    QTest::keyClick(sort, key);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("a\r\nb"));
  }
}

TEST_F(MainWindowTest, TheWindowShowsTheProgramsIcon) {
  Open();
  // Set once the window has been painted.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window->windowIcon().isNull(); }));
  const QIcon icon = window->windowIcon();
  ASSERT_FALSE(icon.isNull());
  // Drawn from the SVG: nothing to draw without Qt's SVG icon engine.
  const QImage image = icon.pixmap(QSize(64, 64)).toImage();
  ASSERT_FALSE(image.isNull());
  // The drawing: the page's pale fill between two lines at the middle, and
  // nothing drawn at the top left corner.
  EXPECT_EQ(image.pixelColor(32, 33), QColor(0xf4, 0xf1, 0xe8));
  EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST_F(MainWindowTest, FocusMovesInCreationOrderAndWraps) {
  Open();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  const QWidget* forward[] = {&Pane(),
                              &Button("configButton"),
                              &Button("downloadButton"),
                              &Button("refreshButton"),
                              &Button("sortButton"),
                              &Button("exportButton"),
                              &Button("helpButton"),
                              &Pane()};

  Button("configButton").setFocus();
  for (size_t i = 2; i < std::size(forward); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), forward[i]) << "step " << i;
  }
  // Tab leaves the pane too, typing nothing into it; Shift+Tab goes back.
  const std::u16string before = Pane().Text();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), forward[1]);
  EXPECT_EQ(Pane().Text(), before);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), &Pane());

  for (int i = static_cast<int>(std::size(forward)) - 2; i >= 1; --i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), forward[i]) << "back to " << i;
  }
}

TEST_F(MainWindowTest, PaneFontIsCourierNewTenPoints) {
  Open();
  ASSERT_EQ(window->logicalDpiY(), 96) << "the offscreen screen should have 96 dpi";
  const QFont font = Pane().font();
  EXPECT_EQ(font.family(), QStringLiteral("Courier New"));
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_FALSE(font.bold() || font.italic() || font.underline() || font.strikeOut());
  EXPECT_EQ(QFontInfo(font).pixelSize(), 13);
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
}

// Whether the pane shows its first `lines` lines whole: the last one's box
// lies inside the text area, above the horizontal scroll bar.
bool ShowsLines(PaneWidget& pane, int lines) {
  QStringList text;
  for (int i = 0; i <= lines; ++i) text << QString::number(i + 1);
  pane.SetText(ToU16(text.join(QStringLiteral("\r\n"))));
  pane.verticalScrollBar()->setValue(0);
  QApplication::processEvents();
  const QTextBlock block = pane.document()->findBlockByNumber(lines - 1);
  if (!block.isValid()) return false;
  const QRect box = pane.cursorRect(QTextCursor(block));
  return box.top() >= 0 && box.bottom() < pane.viewport()->height();
}

// The client area never gets smaller than the buttons' row above three lines
// of the pane: 355 wide, five pixels beyond the "?" button, and as high as
// three lines of the pane's font need.
TEST_F(MainWindowTest, SizeChangesPlaceThePane) {
  Open();
  const QSize least = window->minimumSize();
  EXPECT_EQ(least.width(), 355);
  const QRect help = Button("helpButton").geometry();
  EXPECT_EQ(help.right() + 1 + 5, 355);
  struct Case {
    QSize asked;
    QSize client;
    QRect pane;
  };
  const Case cases[] = {
      {{400, 200}, {400, 200}, {8, 28, 385, 165}},
      {{800, 500}, {800, 500}, {8, 28, 785, 465}},
      {least, least, {8, 28, 340, least.height() - 35}},
      {least - QSize(1, 1), least, {8, 28, 340, least.height() - 35}},
      {{1, 1}, least, {8, 28, 340, least.height() - 35}},
  };
  for (const Case& c : cases) {
    window->resize(c.asked);
    ASSERT_EQ(window->size(), c.client) << c.asked.width() << "x" << c.asked.height();
    EXPECT_EQ(PaneRect(), c.pane) << c.asked.width() << "x" << c.asked.height();
  }
  // At the smallest size three lines are in view, and not much more.
  window->resize(least);
  EXPECT_TRUE(ShowsLines(Pane(), 3));
  EXPECT_FALSE(ShowsLines(Pane(), 5));
}

TEST_F(MainWindowTest, RestoreFromMinimisedPlacesThePaneOnce) {
  Open();
  ASSERT_EQ(PaneRect().x(), 5);
  window->showMinimized();
  EXPECT_EQ(PaneRect().x(), 5) << "minimising is no size event";
  window->showNormal();
  EXPECT_EQ(PaneRect(), QRect(8, 28, 585, 265));
}

// A stored size too small for the buttons and three lines of the pane (zero
// or less included, which Qt would leave unmapped) opens at the smallest size
// that shows them; the stored values stay until the user resizes the window.
TEST_F(MainWindowTest, AStoredSizeBelowTheMinimumOpensAtTheMinimum) {
  QSize least;
  {
    Open();
    least = window->minimumSize();
    window.reset();
  }
  ASSERT_GT(least.height(), 30 + 35) << "three lines need more than the buttons' row";
  const struct {
    int w, h;
    QSize client;
  } cases[] = {
      {-40, 0, least},
      {200, 100, {least.width(), std::max(100, least.height())}},
      {500, 20, {500, least.height()}},
      {355, 30, least},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    state.settings.MainW = c.w;
    state.settings.MainH = c.h;
    Open();
    EXPECT_EQ(window->size(), c.client);
    EXPECT_EQ(PaneRect(), QRect(5, 28, c.client.width() - 15, c.client.height() - 35));
    EXPECT_TRUE(ShowsLines(Pane(), 3));
    EXPECT_FALSE(window->testAttribute(Qt::WA_OutsideWSRange));
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_TRUE(window->windowHandle()->isVisible());
    WindowGeometry g = window->Geometry();
    EXPECT_EQ((std::array{g.width, g.height}), (std::array{c.w, c.h}));
    window->resize(c.client + QSize(10, 10));
    QApplication::processEvents();
    g = window->Geometry();
    EXPECT_EQ((std::array{g.width, g.height}),
              (std::array{c.client.width() + 10, c.client.height() + 10}));
    window.reset();
  }
}

TEST_F(MainWindowTest, HelpButtonShowsTheHelpText) {
  Open();
  bool seen = false;
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(box, nullptr);
    seen = true;
    EXPECT_EQ(box->windowTitle(), QStringLiteral("QVXBasic help"));
    EXPECT_EQ(box->parentWidget(), window.get());
    EXPECT_EQ(box->text(),
              QStringLiteral("Config - set the base folder for the master.zip file.\n"
                             "Download - The ZIP is retrieved and placed in the base folder.\n"
                             "The ZIP is then extracted to a basic-master sub folder.\n"
                             "The extracted files are then read to create the keyword list.\n"
                             "Refresh - The extracted files are read again to recreate the "
                             "keyword list.\n"
                             "Sort - The keyword list is sorted and copied to the clipboard\n"
                             "Export - The sorted list is displayed in 80 character lines\n"
                             "and copied to the clipboard"));
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    box->button(QMessageBox::Ok)->click();
  });
  state.keywords = {u"b", u"a"};
  Press("helpButton");
  EXPECT_TRUE(seen);
  EXPECT_EQ(Pane().Text(), u"Welcome!");
  EXPECT_EQ(state.keywords, (KeywordList{u"b", u"a"}));
}

TEST(HelpText, EightLinesJoinedByCrLf) {
  const std::u16string text = HelpText();
  EXPECT_EQ(text.substr(0, 55), u"Config - set the base folder for the master.zip file.\r\n");
  EXPECT_TRUE(text.ends_with(u"80 character lines\r\nand copied to the clipboard"));
  size_t breaks = 0;
  for (size_t at = text.find(u"\r\n"); at != std::u16string::npos;
       at = text.find(u"\r\n", at + 2)) {
    ++breaks;
  }
  EXPECT_EQ(breaks, 7u);
}

TEST_F(MainWindowTest, FirstStartAsksForTheFolderBeforeTheWelcome) {
  state.settings.BaseFolder.clear();
  chooser.answer = u"/data/base/";
  chooser.on_call = [&] {
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Pane().Text(), u"");
  };
  Open();
  EXPECT_EQ(chooser.calls, 1);
  EXPECT_EQ(chooser.prompt_seen, u"QVX4179Basic folder?");
  EXPECT_EQ(chooser.initial_seen, u"");
  EXPECT_EQ(Pane().Text(), u"Welcome!");
  EXPECT_EQ(state.settings.BaseFolder, u"/data/base/");
  EXPECT_EQ(state.settings.MainSource, u"/data/base/Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
  EXPECT_EQ(state.settings.CommandsSource, u"/data/base/Basic-master\\QVX4179Basic\\Commands.ino");
  EXPECT_EQ(state.settings.FunctionsSource,
            u"/data/base/Basic-master\\QVX4179Basic\\Functions_and_var_management.ino");
}

TEST_F(MainWindowTest, FirstStartCancelledKeepsEverything) {
  state.settings.BaseFolder.clear();
  const Settings before = state.settings;
  Open();
  ASSERT_EQ(chooser.calls, 1);
  EXPECT_EQ(Pane().Text(), u"Welcome!");
  EXPECT_EQ(state.settings.BaseFolder, u"");
  EXPECT_EQ(state.settings.MainSource, before.MainSource);
  EXPECT_EQ(state.settings.CommandsSource, before.CommandsSource);
  EXPECT_EQ(state.settings.FunctionsSource, before.FunctionsSource);
}

TEST_F(MainWindowTest, StoredFolderSkipsTheChooser) {
  Open();
  EXPECT_EQ(chooser.calls, 0);
}

TEST_F(MainWindowTest, ConfigButtonOffersTheFolderWithoutItsSeparator) {
  state.settings.BaseFolder = u"/old/base/";
  state.settings.MainSource = u"/old/base/Basic-master\\QVX4179Basic\\QVX4179Basic.ino";
  Open();
  Press("configButton");
  ASSERT_EQ(chooser.calls, 1);
  EXPECT_EQ(chooser.initial_seen, u"/old/base");
  EXPECT_EQ(state.settings.BaseFolder, u"/old/base/");
  EXPECT_EQ(state.settings.MainSource, u"/old/base/Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
  EXPECT_EQ(window->Status(), u"") << "a cancel confirms nothing";

  // The folder taken shows in the status line, not in the pane.
  chooser.answer = u"/new/";
  Press("configButton");
  EXPECT_EQ(state.settings.BaseFolder, u"/new/");
  EXPECT_EQ(state.settings.MainSource, u"/new/Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
  EXPECT_EQ(Pane().Text(), u"Welcome!") << "the folder choice writes nothing";
  EXPECT_EQ(window->Status(), u"Base folder: /new/");
  EXPECT_EQ(StatusLine().text(), QStringLiteral("Base folder: /new/"));
  EXPECT_TRUE(StatusLine().isVisible());

  // A path longer than the line is shortened on screen only.
  const std::u16string deep = u"/home/someone/" + std::u16string(200, u'd') + u"/qvx/";
  chooser.answer = deep;
  Press("configButton");
  EXPECT_EQ(window->Status(), u"Base folder: " + deep);
  EXPECT_LE(StatusLine().fontMetrics().horizontalAdvance(StatusLine().text()),
            StatusLine().width());
  EXPECT_TRUE(StatusLine().text().startsWith(QStringLiteral("Base folder: /")))
      << StatusLine().text().toStdString();
  EXPECT_TRUE(StatusLine().text().endsWith(QStringLiteral("d/qvx/")))
      << StatusLine().text().toStdString();
  EXPECT_EQ(StatusLine().toolTip(), ToQString(u"Base folder: " + deep));
}

// The pane and the clipboard hold exactly the list; the status line says
// that it was copied, and how many keywords it holds.
TEST_F(MainWindowTest, SortAndExportFillThePaneAndTheClipboard) {
  Open();
  QClipboard* clipboard = QGuiApplication::clipboard();
  state.keywords = {u"PRINT", u"ABS", u"LET"};
  Press("sortButton");
  EXPECT_EQ(Pane().Text(), u"ABS\r\nLET\r\nPRINT");
  EXPECT_EQ(clipboard->text(), QStringLiteral("ABS\r\nLET\r\nPRINT"));
  EXPECT_EQ(window->Status(), u"3 keywords copied to the clipboard");
  EXPECT_EQ(StatusLine().text(), QStringLiteral("3 keywords copied to the clipboard"));

  state.keywords = {u"b", u"a"};
  Press("exportButton");
  EXPECT_EQ(clipboard->text(), QStringLiteral("a b \r\n"));
  EXPECT_EQ(Pane().Text(), u"a b \r\n");
  EXPECT_EQ(window->Status(), u"2 keywords copied to the clipboard");

  state.keywords = {u"one"};
  Press("sortButton");
  EXPECT_EQ(clipboard->text(), QStringLiteral("one"));
  EXPECT_EQ(window->Status(), u"1 keyword copied to the clipboard");

  // A command that copies nothing takes the confirmation away.
  Press("refreshButton");
  EXPECT_EQ(window->Status(), u"");
}

// Without a keyword list, before any refresh or after one that found
// nothing, Sort and Export leave the clipboard as it was (it may hold
// something of the user's) and say so in the pane.
TEST_F(MainWindowTest, SortAndExportWithoutAListLeaveTheClipboardAsItWas) {
  Open();
  QClipboard* clipboard = QGuiApplication::clipboard();
  const QString users = QStringLiteral("the user's own text");
  const std::u16string line = u"No keywords to copy: the clipboard is left as it was.";
  for (const char* button : {"sortButton", "exportButton"}) {
    SCOPED_TRACE(button);
    clipboard->setText(users);
    Pane().SetText(u"Welcome!");
    Press(button);
    EXPECT_EQ(clipboard->text(), users);
    EXPECT_EQ(Pane().Text(), u"Welcome!\r\n" + line);
    EXPECT_EQ(window->Status(), u"");

    Press("refreshButton");  // the base folder holds no source
    ASSERT_TRUE(state.keywords.empty());
    const std::u16string refreshed = Pane().Text();
    Press(button);
    EXPECT_EQ(clipboard->text(), users);
    EXPECT_EQ(Pane().Text(), refreshed + u"\r\n" + line);
    EXPECT_TRUE(NothingCutOff());
  }
}

// The line names the folder looked in, made absolute where the stored base
// folder is relative to the working directory (as the launcher's may be);
// the line is longer than the pane is wide, so it is broken into lines
// that the pane shows whole.
TEST_F(MainWindowTest, RefreshOnAnEmptyBaseFolderSaysSoInThePane) {
  const std::u16string here = std::filesystem::canonical(dir.path()).u16string() + u'/';
  const struct {
    std::u16string base, shown;
  } cases[] = {
      {state.settings.BaseFolder, state.settings.BaseFolder},
      {u"relative/", here + u"relative/"},
      {u"", here},
  };
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(ToQString(c.base).toStdString());
    state.settings.BaseFolder = c.base;
    state.keywords = {u"stale"};
    Press("refreshButton");
    const std::u16string line = u"No source found in \"" + c.shown +
                                u"Basic-master/QVX4179Basic/\". Press Download to fetch "
                                u"the sources.";
    ASSERT_GT(line.size(), kMessageWidth);
    EXPECT_EQ(Pane().Text(), FitMessageLines(line));
    EXPECT_TRUE(state.keywords.empty());
    EXPECT_EQ(state.settings.MainSource, c.base + u"Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
    EXPECT_TRUE(NothingCutOff());
  }
}

TEST_F(MainWindowTest, AFailedDownloadStaysOnScreenAndKeepsTheList) {
  state.settings.ArchiveUrl = u"http://127.0.0.1:1/master.zip";  // nothing listens there
  Open();
  state.keywords = {u"stale"};
  Press("downloadButton");
  // What went wrong in plain words, the address, and what to do next.
  const QStringList lines = ToQString(Pane().Text()).split(QStringLiteral("\r\n"));
  EXPECT_EQ(lines.mid(2),
            (QStringList{QStringLiteral("File download failed!"),
                         QStringLiteral("The server could not be reached."),
                         QStringLiteral("Address: http://127.0.0.1:1/master.zip"),
                         QStringLiteral("Try again later, or check the address:"),
                         QStringLiteral("close this window, edit \"HTTP file\" in QVXbasic.ini, "
                                        "start again.")}));
  EXPECT_TRUE(NothingCutOff()) << "the reason and the address are read whole";
  EXPECT_EQ(state.keywords, KeywordList{u"stale"});
}

TEST_F(MainWindowTest, PaneAndUnknownIdsRunNothing) {
  Open();
  QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
  state.keywords = {u"b", u"a"};
  const Settings before = state.settings;
  // Ids of no button (2 is the pane's) reach the dispatch as a press would.
  auto* buttons = window->findChild<QButtonGroup*>();
  ASSERT_NE(buttons, nullptr);
  for (int id : {0, 1, 2, 9, 100}) emit buttons->idClicked(id);
  QTest::mouseClick(Pane().viewport(), Qt::LeftButton);
  QTest::keyClicks(&Pane(), "x");
  EXPECT_EQ(state.keywords, (KeywordList{u"b", u"a"}));
  EXPECT_EQ(state.settings.BaseFolder, before.BaseFolder);
  EXPECT_EQ(state.settings.MainSource, before.MainSource);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
}

TEST_F(MainWindowTest, CloseRequestEndsTheLoopAndKeepsTheWindow) {
  Open();
  QTimer::singleShot(0, [&] { window->close(); });
  EXPECT_EQ(test::RunEventLoop(), 0);
  EXPECT_TRUE(window->isVisible()) << "shutdown closes it, not the request";
}

// The main window RunShell opened, or nullptr.
MainWindow* OpenMainWindow() {
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<MainWindow*>(top)) return window;
  }
  return nullptr;
}

// The whole run inside this process: start from a settings file, move and
// resize the window, close it; the file then holds the window's last place.
TEST(RunShell, CloseStoresTheWindowGeometry) {
  TempDir dir;
  WorkingDir cwd(dir.path());
  WriteFileBytes(dir / "QVXbasic.ini",
                 "\xEF\xBB\xBF\r\n; kept\r\nMainX = 40\r\nMainY = 30\r\nMainW = 500\r\n"
                 "MainH = 250\r\nFolder = /data/\r\nMain = Other.ino\r\n[Group]\r\nMainX = 1\r\n");
  bool checked = false;
  QTimer::singleShot(0, [&] {
    MainWindow* window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    checked = true;
    EXPECT_EQ(window->pos(), QPoint(40, 30));
    EXPECT_EQ(window->size(), QSize(500, 250));
    // A move and a resize once the window is up: the window system reports
    // them as it reports the user's.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    window->move(70, 60);
    window->resize(640, 320);
    QApplication::processEvents();
    window->close();
  });
  EXPECT_EQ(RunShell(), 0);
  EXPECT_TRUE(checked);
  for (QWidget* top : QApplication::topLevelWidgets()) {
    EXPECT_EQ(qobject_cast<MainWindow*>(top), nullptr) << "the window is gone";
  }
  EXPECT_EQ(ReadFileBytes(dir / "QVXbasic.ini"),
            "\xEF\xBB\xBF\r\n"
            "; kept\r\nMainX = 70\r\nMainY = 60\r\nMainW = 640\r\nMainH = 320\r\n"
            "Folder = /data/\r\nMain = Other.ino\r\n"
            "Sub folder = Basic-master\\QVX4179Basic\\\r\n"
            "Functions = Functions_and_var_management.ino\r\nCommands = Commands.ino\r\n"
            "HTTP file = https://github.com/qvx4179/Basic/archive/master.zip\r\n"
            "[Group]\r\nMainX = 1\r\n");
}

// A second window on a settings file that another holds reads the settings,
// says under the welcome that its changes will not be saved, and leaves the
// file as the first window has it.
TEST(RunShell, ASecondWindowSaysItsChangesWillNotBeSaved) {
  TempDir dir;
  WorkingDir cwd(dir.path());
  const std::string bytes =
      "\xEF\xBB\xBF\r\nMainX = 40\r\nMainY = 30\r\nMainW = 500\r\nMainH = 250\r\n"
      "Folder = /data/\r\n";
  WriteFileBytes(dir / "QVXbasic.ini", bytes);
  SettingsFile first;  // the first window's hold on the file
  ASSERT_TRUE(first.Open("QVXbasic.ini"));
  bool checked = false;
  QTimer::singleShot(0, [&] {
    MainWindow* window = OpenMainWindow();
    ASSERT_NE(window, nullptr);
    checked = true;
    EXPECT_EQ(window->size(), QSize(500, 250)) << "the settings are read all the same";
    // Beside the first window, not on top of it, and named apart.
    EXPECT_EQ(window->pos(), QPoint(80, 70));
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("QVX4179Basic Keyword / Function list (second window, settings not "
                             "saved)"));
    PaneWidget& pane = Child<PaneWidget>(*window, "pane");
    EXPECT_EQ(pane.Text(),
              u"Welcome!\r\nAnother window holds the settings file QVXbasic.ini:\r\nthis "
              u"window's changes will not be saved.");
    QApplication::processEvents();
    EXPECT_EQ(pane.horizontalScrollBar()->maximum(), 0) << "the warning is read whole";
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    window->move(70, 60);
    QApplication::processEvents();
    window->close();
  });
  EXPECT_EQ(RunShell(), 0);
  EXPECT_TRUE(checked);
  EXPECT_EQ(ReadFileBytes(dir / "QVXbasic.ini"), bytes);

  // Once the first window has let go, a window holds the file itself and
  // says nothing of it.
  first.Close();
  checked = false;
  QTimer::singleShot(0, [&] {
    for (QWidget* top : QApplication::topLevelWidgets()) {
      if (auto* w = qobject_cast<MainWindow*>(top)) {
        checked = true;
        EXPECT_EQ(Child<PaneWidget>(*w, "pane").Text(), u"Welcome!");
        EXPECT_EQ(w->pos(), QPoint(40, 30));
        EXPECT_EQ(w->windowTitle(), QStringLiteral("QVX4179Basic Keyword / Function list"));
        w->close();
      }
    }
  });
  EXPECT_EQ(RunShell(), 0);
  EXPECT_TRUE(checked);
}

// The whole job through the buttons: download the sample archive into an
// empty base folder, then sort and export what the refresh found.
TEST_F(MainWindowTest, DownloadSortAndExportTheSampleArchive) {
  test::TestServer& server = test::TestServer::Get();
  server.Put("master.zip", ReadFileBytes(QVX_SAMPLE_ZIP));
  state.settings.ArchiveUrl = ToU16(QString::fromStdString(server.Http() + "/files/master.zip"));
  Open();
  const std::u16string refresh_text = ToU16(QString::fromStdString(test::Sample().refresh_text));
  const QString sorted_text = QString::fromStdString(test::Sample().sorted_text);
  const QString export_text = QString::fromStdString(test::Sample().export_text);
  Press("downloadButton");
  EXPECT_EQ(Pane().Text(), refresh_text);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "QVXmaster.zip"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Basic-master/QVX4179Basic/Commands.ino"));

  Press("sortButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), sorted_text);
  Press("exportButton");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), export_text);
  EXPECT_EQ(Pane().Text(), ToU16(export_text));

  // A refresh after the sort lists the keywords in the order found again.
  Press("refreshButton");
  EXPECT_EQ(Pane().Text(), refresh_text);
}

// Vim, installed in the test's home from the old sources, follows the new
// archive's keywords, and the line under the list says so.
TEST_F(MainWindowTest, DownloadBringsTheEditorsInstalledToTheNewKeywords) {
  const std::string sub = "Basic-master/QVX4179Basic/";
  const auto sources = [&sub](const char* command) {
    return std::vector<test::ZipEntry>{
        test::File(sub + "QVX4179Basic.ino", "BasicVersion = \"QVX 1\";\n"),
        test::File(sub + "Commands.ino", std::string("if (Param0 == \"PRINT\") {}\n") +
                                             "if (Param0 == \"" + command + "\") {}\n"),
        test::File(sub + "Functions_and_var_management.ino", "if (FunctionName == \"LEN$\") {}\n")};
  };
  for (const test::ZipEntry& file : sources("OLDWORD")) dir.Write(file.name, file.data);
  test::WriteZip((dir / "new.zip").string(), sources("NEWWORD"));
  test::TestServer& server = test::TestServer::Get();
  server.Put("follow.zip", ReadFileBytes(dir / "new.zip"));
  state.settings.ArchiveUrl = ToU16(QString::fromStdString(server.Http() + "/files/follow.zip"));

  const QByteArray home = qgetenv("HOME");
  const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
  std::filesystem::create_directory(dir / "home");
  qputenv("HOME", QByteArray::fromStdString((dir / "home").string()));
  std::string err;
  EditorSetup setup;
  setup.folders = UserFoldersFromEnvironment(&err).value();
  setup.keywords = {u"QVX 1", {u"PRINT", u"OLDWORD"}, {u"LEN$"}};
  const InstallReport installed = InstallEditors({Editor::kVim}, setup);
  ASSERT_TRUE(installed.ok) << installed.lines.back();

  Open();
  Press("downloadButton");
  const std::u16string text = Pane().Text();
  const std::u16string line = u"editors updated: Vim (1 keyword new: NEWWORD; 1 gone: OLDWORD)";
  EXPECT_TRUE(text.ends_with(line)) << QString::fromStdU16String(text).toStdString();
  EXPECT_NE(ReadFileBytes(dir / "home/.vim/syntax/qvxbasic.vim").find("NEWWORD"),
            std::string::npos);
}

}  // namespace
}  // namespace qvx
