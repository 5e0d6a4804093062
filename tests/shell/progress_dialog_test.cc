// The "Download" command with its progress dialog, against the local test
// servers: slow, failing and silent ones.
#include "shell/progress_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "commands/download_command.h"
#include "keywords/refresh_keywords.h"
#include "shell/main_window.h"
#include "shell/message_lines.h"
#include "shell/pane_widget.h"
#include "shell/qt_text.h"
#include "support/fake_chooser.h"
#include "support/installed_home.h"
#include "support/qt_helpers.h"
#include "support/qt_print.h"
#include "support/temp_dir.h"
#include "support/temp_tree.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::Child;
using test::TempDir;
using test::WorkingDir;

// Counts the times a widget is shown, and notes how long after the press
// of "Download" each came.
class ShowCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      ++shows;
      after_press_ms.push_back(since_press.elapsed());
    }
    return false;
  }
  int shows = 0;
  QElapsedTimer since_press;
  std::vector<qint64> after_press_ms;
};

class ProgressDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state.settings.BaseFolder = ToU16(QString::fromStdString(dir.path().string())) + u"/";
    window = std::make_unique<MainWindow>(state, &chooser);
    window->DownloadOptions().ca_file = server.ca_file();
    window->Start();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    Progress().installEventFilter(&shows);
  }

  ProgressDialog& Progress() const { return Child<ProgressDialog>(*window, "progressDialog"); }
  PaneWidget& Pane() const { return Child<PaneWidget>(*window, "pane"); }
  // What the dialog says now: its heading and its detail line.
  QStringList ProgressLines() const {
    return {Child<QLabel>(Progress(), "headingLabel").text(),
            Child<QLabel>(Progress(), "detailLabel").text()};
  }

  void SetUrl(const std::string& url) {
    state.settings.ArchiveUrl = ToU16(QString::fromStdString(url));
  }

  // Presses "Download"; `while_shown` runs every 50 ms while the dialog is
  // up (the command handles events only then).
  void Download(std::function<void()> while_shown = {}) {
    QTimer tick;
    tick.setInterval(50);
    QObject::connect(&tick, &QTimer::timeout, [&] {
      if (Progress().isVisible() && while_shown) while_shown();
    });
    tick.start();
    shows.since_press.start();
    QTest::mouseClick(&Child<QPushButton>(*window, "downloadButton"), Qt::LeftButton);
  }

  QStringList PaneLines() const { return ToQString(Pane().Text()).split(QStringLiteral("\r\n")); }

  test::TestServer& server = test::TestServer::Get();
  TempDir dir;
  WorkingDir cwd{dir.path()};
  ShellState state;
  test::FakeChooser chooser;
  std::unique_ptr<MainWindow> window;
  ShowCounter shows;
};

TEST_F(ProgressDialogTest, ShowsGrowingBytesAndCancelEndsTheDownloadWithNothingLeft) {
  // 900 bytes (a number without digit grouping) in 20 pieces, 0.1 s apart.
  server.Put("slow.bin", test::PatternBytes(900, 7));
  SetUrl(server.Http() + "/slow/slow.bin?chunk=45&pause=0.1");
  state.keywords = {u"kept"};
  QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));

  const QRegularExpression shown(QStringLiteral("^(\\d+) bytes of 900 bytes \\((\\d+)%\\)"));
  std::vector<int> received;
  bool sort_clicked = false;
  bool modal = false;
  int received_at_cancel = -1;
  Download([&] {
    ProgressDialog& progress = Progress();
    modal = QApplication::activeModalWidget() == &progress;
    const QStringList lines = ProgressLines();
    EXPECT_EQ(lines[0], QStringLiteral("Downloading the source archive..."));
    const QRegularExpressionMatch match = shown.match(lines[1]);
    if (!match.hasMatch()) return;  // nothing received yet
    const int bytes = match.captured(1).toInt();
    EXPECT_EQ(match.captured(2).toInt(), bytes * 100 / 900) << lines[1].toStdString();
    if (received.empty() || received.back() != bytes) received.push_back(bytes);
    if (!sort_clicked) {
      // The main window takes no input meanwhile: "Sort" stays unpressed.
      sort_clicked = true;
      QWidget* sort = &Child<QPushButton>(*window, "sortButton");
      QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, sort->geometry().center());
    } else if (received.size() >= 3 && received_at_cancel < 0) {
      received_at_cancel = bytes;
      QTest::mouseClick(&Child<QPushButton>(progress, "cancelButton"), Qt::LeftButton);
    }
  });

  EXPECT_EQ(shows.shows, 1);
  EXPECT_TRUE(modal) << "the dialog blocks the main window";
  EXPECT_EQ(Progress().parentWidget(), window.get());
  EXPECT_FALSE(Progress().isVisible());
  ASSERT_GE(received.size(), 3u);
  for (size_t i = 1; i < received.size(); ++i) EXPECT_LT(received[i - 1], received[i]);
  EXPECT_GT(received_at_cancel, 0);
  EXPECT_LT(received_at_cancel, 900) << "cancelled before the end";

  const QStringList lines = PaneLines();
  EXPECT_EQ(lines, (QStringList{QStringLiteral("Downloading, please wait..."),
                                QStringLiteral("File download started..."),
                                QStringLiteral("File download failed!"),
                                QStringLiteral("The download was cancelled."),
                                QStringLiteral("The archive and the sources are as they were.")}));
  EXPECT_FALSE(std::filesystem::exists(dir / "QVXmaster.zip"));
  EXPECT_EQ(state.keywords, KeywordList{u"kept"});
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("untouched"));
}

// The bar shows the share received when the server announces a length, and
// is a busy bar (an empty range) when it does not; either way it is there.
TEST_F(ProgressDialogTest, TheBarIsAShareWithALengthAndBusyWithout) {
  server.Put("slow.bin", test::PatternBytes(900, 7));
  for (const bool with_length : {true, false}) {
    SCOPED_TRACE(with_length ? "with a length" : "without a length");
    SetUrl(server.Http() + "/slow/slow.bin?chunk=90&pause=0.1" + (with_length ? "" : "&length=0"));
    std::vector<int> maximums;
    Download([&] {
      const QProgressBar& bar = Child<QProgressBar>(Progress(), "progressBar");
      if (ProgressLines()[1].contains(QStringLiteral("bytes")) && bar.isVisible()) {
        maximums.push_back(bar.maximum());
      }
    });
    ASSERT_FALSE(maximums.empty()) << "the bar was never shown beside a byte count";
    for (const int maximum : maximums) EXPECT_EQ(maximum, with_length ? 100 : 0);
  }
}

TEST_F(ProgressDialogTest, AnErrorAnswerStaysOnScreenAndTheListStaysForSort) {
  SetUrl(server.Http() + "/missing");
  state.keywords = {u"b", u"a"};
  Download();
  // A fast answer never flashes the dialog: it comes up only once the
  // command has run for half a second (which a busy machine may take).
  for (const qint64 ms : shows.after_press_ms) EXPECT_GE(ms, 500);
  // The specified lines stay as they are; under them what went wrong in
  // plain words, the address and where to change it.
  EXPECT_EQ(PaneLines(),
            (QStringList{QStringLiteral("Downloading, please wait..."),
                         QStringLiteral("File download started..."),
                         QStringLiteral("File download failed!"),
                         QStringLiteral("The address was not found on the server (HTTP 404)."),
                         QString::fromStdString("Address: " + server.Http() + "/missing"),
                         QStringLiteral("To use another address:"),
                         QStringLiteral("close this window, edit \"HTTP file\" in QVXbasic.ini, "
                                        "start again.")}));
  EXPECT_FALSE(std::filesystem::exists(dir / "QVXmaster.zip"));

  QTest::mouseClick(&Child<QPushButton>(*window, "sortButton"), Qt::LeftButton);
  EXPECT_EQ(Pane().Text(), u"a\r\nb");
}

TEST_F(ProgressDialogTest, ASilentServerFailsAtTheConnectTimeout) {
  window->DownloadOptions().connect_timeout_seconds = 2;
  SetUrl(server.SilentHttps() + "/master.zip");
  state.keywords = {u"kept"};
  Download();
  EXPECT_EQ(shows.shows, 1) << "two seconds of waiting show the dialog";
  EXPECT_FALSE(Progress().isVisible());
  const QStringList lines = PaneLines();
  EXPECT_EQ(lines.mid(2),
            (QStringList{QStringLiteral("File download failed!"),
                         QStringLiteral("The server did not answer."),
                         QString::fromStdString("Address: " + server.SilentHttps() + "/master.zip"),
                         QStringLiteral("Try again later.")}));
  EXPECT_EQ(state.keywords, KeywordList{u"kept"});
}

TEST_F(ProgressDialogTest, ASlowGoodDownloadGoesOnToTheRefreshAndACloseWaitsForIt) {
  server.Put("sample.zip", test::ReadFileBytes(QVX_SAMPLE_ZIP));
  SetUrl(server.Http() + "/slow/sample.zip?chunk=200&pause=0.1");
  bool closed = false;
  bool command_over = false;
  // Pressed inside the application's loop, which the close request ends
  // once the command is over.
  QTimer::singleShot(0, [&] {
    Download([&] {
      if (closed) return;
      closed = true;
      window->close();
    });
    command_over = true;
  });
  EXPECT_EQ(test::RunEventLoop(), 0) << "the close request ends the loop";
  EXPECT_TRUE(command_over);
  EXPECT_TRUE(closed);
  EXPECT_EQ(shows.shows, 1);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "Basic-master/QVX4179Basic/Commands.ino"));
  EXPECT_EQ(PaneLines().value(0), QStringLiteral("Reading \"QVX4179Basic.ino\""));
  EXPECT_EQ(state.keywords.size(), 36u);
}

// A source the user protected is passed over: the refresh follows, and one
// line after the list says which file was kept and why.
TEST_F(ProgressDialogTest, AWriteProtectedSourceIsKeptAndNamedAfterTheList) {
  server.Put("sample.zip", test::ReadFileBytes(QVX_SAMPLE_ZIP));
  SetUrl(server.Http() + "/files/sample.zip");
  const std::filesystem::path source = dir / "Basic-master/QVX4179Basic/Commands.ino";
  std::filesystem::create_directories(source.parent_path());
  test::WriteFileBytes(source.string(), "the user's own edit");
  std::filesystem::permissions(source, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
  Download();
  EXPECT_EQ(test::ReadFileBytes(source.string()), "the user's own edit");
  const QStringList lines = PaneLines();
  EXPECT_EQ(lines.value(0), QStringLiteral("Reading \"QVX4179Basic.ino\""));
  // Broken to the pane's width, so the reason is not cut off.
  ASSERT_GE(lines.size(), 2);
  EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("1 entry passed over: "
                                                    "'Basic-master/QVX4179Basic/Commands.ino' "
                                                    "(it is"));
  EXPECT_EQ(lines.last(), QStringLiteral("  write-protected)"));
}

// A failure of the base folder names the folder and what to do about it.
TEST_F(ProgressDialogTest, AFolderFailureNamesTheFolder) {
  server.Put("sample.zip", test::ReadFileBytes(QVX_SAMPLE_ZIP));
  SetUrl(server.Http() + "/files/sample.zip");
  state.settings.BaseFolder += u"missing/";
  Download();
  const QStringList lines = PaneLines();
  // Each line broken to the pane's width, so the folder is read whole.
  EXPECT_EQ(lines.mid(2).join(QStringLiteral("\r\n")),
            ToQString(FitMessageLines(
                u"File download failed!\r\n"
                u"cannot create the archive file: no such file or directory\r\n"
                u"Folder: " +
                state.settings.BaseFolder + u"\r\nChoose another folder with Config.")));
}

// A Download without a window of its own: it only goes on.
class GoOn : public DownloadProgress {
 public:
  bool Transfer(const TransferProgress&) override { return true; }
  void Fetched() override {}
  bool Unpacked(std::uint64_t) override { return true; }
};

// The window runs the one Download command: for the same download into a
// twin base folder and home, its pane shows the refresh of the keywords the
// command read and the command's follow line, and Vim follows alike.
TEST_F(ProgressDialogTest, TheWindowShowsWhatTheDownloadCommandGives) {
  test::WriteZip((dir / "new.zip").string(), test::SourcesWith({"PRINT", "NEWWORD"}));
  server.Put("twin.zip", test::ReadFileBytes(dir / "new.zip"));
  SetUrl(server.Http() + "/files/twin.zip");
  test::InstalledHome command_side(dir / "command", {"PRINT", "OLDWORD"});
  test::InstalledHome window_side(dir / "window", {"PRINT", "OLDWORD"});
  ASSERT_TRUE(command_side.installed() && window_side.installed());

  command_side.Enter();
  Settings settings = state.settings;
  settings.BaseFolder = command_side.BaseFolder();
  GoOn go_on;
  const DownloadCommandResult result = RunDownloadCommand(settings, {}, go_on);
  ASSERT_TRUE(result.download.ok()) << result.download.reason;
  ASSERT_NE(result.follow_line, "");
  TextPane expected;
  KeywordList expected_list;
  RefreshKeywords(SourceLayoutOf(settings), result.keywords, expected_list, expected);
  expected.AppendLine(FitMessageLines(FromUtf8(result.follow_line)));

  window_side.Enter();
  state.settings.BaseFolder = window_side.BaseFolder();
  Download();
  EXPECT_EQ(ToQString(Pane().Text()), ToQString(expected.Text()));
  EXPECT_EQ(state.keywords, expected_list);
  EXPECT_NE(window_side.VimSyntax().find("NEWWORD"), std::string::npos);
  EXPECT_EQ(window_side.VimSyntax(), command_side.VimSyntax());
}

}  // namespace
}  // namespace qvx
