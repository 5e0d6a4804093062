#include "shell/main_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "base/text_codec.h"
#include "commands/download_command.h"
#include "keywords/export_keywords.h"
#include "keywords/refresh_keywords.h"
#include "keywords/sort_keywords.h"
#include "shell/message_box.h"
#include "shell/message_lines.h"
#include "shell/pane_widget.h"
#include "shell/progress_dialog.h"
#include "shell/qt_text.h"
#include "shell/shell_strings.h"
#include "shell/window_placement.h"

namespace qvx {

namespace {
// The controls' ids, by which a button press is dispatched; the pane is 2.
enum ControlId : int {
  kConfigId = 3,
  kDownloadId = 4,
  kRefreshId = 5,
  kSortId = 6,
  kExportId = 7,
  kHelpId = 8,
};

struct ButtonSpec {
  int id;
  int x;
  int width;
  const char16_t* label;
  const char* name;  // the object name
};
// In creation order, which is also the focus order after the pane.
constexpr ButtonSpec kButtons[] = {
    {kConfigId, 5, 65, kConfigLabel, "configButton"},
    {kDownloadId, 70, 65, kDownloadLabel, "downloadButton"},
    {kRefreshId, 135, 65, kRefreshLabel, "refreshButton"},
    {kSortId, 200, 65, kSortLabel, "sortButton"},
    {kExportId, 265, 65, kExportLabel, "exportButton"},
    {kHelpId, 330, 20, kHelpLabel, "helpButton"},
};
constexpr int kButtonTop = 5;
constexpr int kButtonHeight = 20;
// The smallest client width that shows every button whole, with the margin
// they keep at the left on the right as well.
constexpr int kMinimumWidth =
    kButtons[std::size(kButtons) - 1].x + kButtons[std::size(kButtons) - 1].width + kButtonTop;
// The status line takes the rest of the buttons' row.
constexpr int kStatusLeft = kMinimumWidth + kButtonTop;
constexpr int kStatusRightMargin = 7;
// Lines of the pane that the smallest window keeps in view.
constexpr int kMinimumPaneLines = 3;
// How far a second window opens from where the first one stands, in logical
// pixels: enough to show the first one's title bar and left edge.
constexpr int kSecondWindowOffset = 40;

constexpr int kPaneLeftAtStart = 5;
constexpr int kPaneLeft = 8;  // where every size event puts it
constexpr int kPaneTop = 28;
constexpr int kPaneWidthLess = 15;
constexpr int kPaneHeightLess = 35;

constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                                   Qt::WindowCloseButtonHint;

// "Courier New" at 10 points, its pixel height worked out from the display's
// vertical resolution (96 dpi when there is none to be had).
QFont PaneFont(const QWidget& widget) {
  int dpi = widget.logicalDpiY();
  if (dpi <= 0) dpi = 96;
  QFont font(QString::fromLatin1(kPaneFontFace));
  font.setPixelSize(static_cast<int>(std::lround(kPaneFontPoints * dpi / 72.0)));
  font.setStyleHint(QFont::TypeWriter);
  font.setWeight(QFont::Normal);
  font.setItalic(false);
  font.setUnderline(false);
  font.setStrikeOut(false);
  return font;
}

// The pane's height that shows kMinimumPaneLines lines of its font whole,
// above its horizontal scroll bar and inside its frame and margins.
int MinimumPaneHeight(PaneWidget& pane) {
  pane.ensurePolished();
  const QFontMetrics metrics(pane.font());
  const int margins = 2 * static_cast<int>(std::ceil(pane.document()->documentMargin()));
  return 2 * pane.frameWidth() + margins + kMinimumPaneLines * metrics.lineSpacing() +
         pane.horizontalScrollBar()->sizeHint().height();
}

// The main window is a window to assistive technology: Qt gives a plain
// QWidget the role of a client area (AT-SPI's "filler"), whatever it is.
QAccessibleInterface* MainWindowAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String(MainWindow::staticMetaObject.className()) &&
      object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  }
  return nullptr;
}

// The conversion of the screen a window stands on.
ScreenScale ScaleOf(const QScreen& screen) {
  return {screen.geometry().topLeft(), screen.devicePixelRatio()};
}

// The screen's available area in logical pixels that lies on it whole: at a
// fractional scale Qt rounds the screen's device size to logical pixels, so
// its last logical row and column may reach half a pixel beyond the screen.
QRect UsableArea(const QScreen& screen) {
  QRect area = screen.availableGeometry();
  const double ratio = screen.devicePixelRatio();
  if (ratio != std::floor(ratio)) area.adjust(0, 0, -1, -1);
  return area;
}

// Stored numbers can be anything a 32-bit number holds; these bounds keep
// every sum below in range and leave any real screen layout untouched.
constexpr int kFarthest = 1 << 24;
constexpr int kLargest = 1 << 20;

// The pane's lines for a download that failed, under "File download failed!"
// (or under "File downloaded OK" for an unpacking that stopped): what went
// wrong in plain words, where (the address for the server's trouble, the base
// folder for the disk's), and what to do next. A cancel is the user's own:
// it says so, and that nothing was lost.
std::vector<std::u16string> FailureLines(const DownloadResult& result, const Settings& settings) {
  const std::u16string address =
      ToQString(kAddressIs).arg(ToQString(settings.ArchiveUrl)).toStdU16String();
  const std::u16string folder =
      ToQString(kFolderIs)
          .arg(ToQString(settings.BaseFolder.empty() ? std::u16string(kWorkingDirectory)
                                                     : settings.BaseFolder))
          .toStdU16String();
  const std::u16string reason = FromUtf8(result.reason);
  const long status = result.failure.http_status;
  const auto with_status = [status](const char16_t* line) {
    return ToQString(line).arg(status).toStdU16String();
  };
  if (result.step == DownloadStep::kUnpack) {
    switch (result.failure.cause) {
      case FailureCause::kCancelled:
        return {kExtractionStopped, kUnpackCancelledNext};
      case FailureCause::kDiskFull:
        return {reason, folder, kFreeSpace};
      default:
        return {reason, folder, kDownloadAgain};
    }
  }
  std::vector<std::u16string> lines{kDownloadFailed};
  const auto add = [&lines](std::initializer_list<std::u16string> more) {
    lines.insert(lines.end(), more);
  };
  switch (result.failure.cause) {
    case FailureCause::kCancelled:
      add({kDownloadCancelled, kNothingChanged});
      break;
    case FailureCause::kBadAddress:
      add({kBadAddress, address, kFixAddress, kEditAddress});
      break;
    case FailureCause::kCannotResolve:
      add({kNameNotFound, address, kCheckNetwork, kEditAddress});
      break;
    case FailureCause::kCannotConnect:
      add({kCannotConnect, address, kTryLaterOrAddress, kEditAddress});
      break;
    case FailureCause::kNoAnswer:
      add({kNoAnswer, address, kTryLater});
      break;
    case FailureCause::kConnectionLost:
      add({kConnectionLost, address, kTryLater});
      break;
    case FailureCause::kTls:
      add({kSecureConnection, address, kTryLaterOrAddress, kEditAddress});
      break;
    case FailureCause::kHttpStatus:
      if (status == 404 || status == 410) {
        add({with_status(kNotFoundOnServer), address, kFixAddress, kEditAddress});
      } else if (status >= 500) {
        add({with_status(kServerTrouble), address, kTryLater});
      } else {
        add({with_status(kServerRefused), address, kTryLaterOrAddress, kEditAddress});
      }
      break;
    case FailureCause::kNotZip:
      add({kNotAnArchive, address, kFixAddress, kEditAddress});
      break;
    case FailureCause::kDiskFull:
      add({kDiskIsFull, folder, kFreeSpace});
      break;
    case FailureCause::kBusy:
      add({kOtherDownloadRunning, folder, kWaitForOther});
      break;
    case FailureCause::kFile:
      add({reason, folder, kOtherFolder});
      break;
    case FailureCause::kModule:
      add({reason, kReinstall});
      break;
    case FailureCause::kOther:
      add({reason, address, kTryLaterOrAddress, kEditAddress});
      break;
  }
  return lines;
}

// The pane as a long command writes to it: every line is painted at once,
// without waiting for the event loop. What goes through it are the
// command's own messages, broken to the pane's width.
class PaintingPane : public OutputPane {
 public:
  explicit PaintingPane(PaneWidget& pane) : pane_(pane) {}
  void SetText(std::u16string_view text) override {
    pane_.SetText(FitMessageLines(text));
    pane_.PaintNow();
  }
  void AppendLine(std::u16string_view text) override {
    pane_.AppendLine(FitMessageLines(text));
    pane_.PaintNow();
  }
  void Clear() override {
    pane_.Clear();
    pane_.PaintNow();
  }
  std::u16string Text() const override { return pane_.Text(); }

 private:
  PaneWidget& pane_;
};

// The window's side of a running Download: the progress dialog with its
// Cancel, and the pane's line once the archive is in place. The dialog goes
// once the unpacking is over: the editors' follow has no Cancel.
class WindowProgress : public DownloadProgress {
 public:
  WindowProgress(ProgressDialog& dialog, OutputPane& pane) : dialog_(dialog), pane_(pane) {}
  bool Transfer(const TransferProgress& progress) override { return dialog_.Transfer(progress); }
  void Fetched() override { pane_.AppendLine(kDownloadOk); }
  bool Unpacked(std::uint64_t entries) override { return dialog_.Unpacked(entries); }
  bool MayFollow() override {
    dialog_.End();
    return true;
  }

 private:
  ProgressDialog& dialog_;
  OutputPane& pane_;
};

// The pane as the refresh writes to it: the list passes as it is, and the
// refresh's own message lines are broken to the pane's width.
class RefreshPane : public OutputPane {
 public:
  RefreshPane(OutputPane& pane, const SourceLayout& layout)
      : pane_(pane), messages_{NoSourceFoundLine(layout), TooManyKeywordsLine()} {}
  void SetText(std::u16string_view text) override { pane_.SetText(text); }
  void AppendLine(std::u16string_view text) override {
    if (std::find(std::begin(messages_), std::end(messages_), text) != std::end(messages_)) {
      pane_.AppendLine(FitMessageLines(text));
    } else {
      pane_.AppendLine(text);
    }
  }
  void Clear() override { pane_.Clear(); }
  std::u16string Text() const override { return pane_.Text(); }

 private:
  OutputPane& pane_;
  const std::u16string messages_[2];
};

// A status text with its "%1" filled in.
std::u16string StatusWith(const char16_t* format, const QString& value) {
  return ToU16(QString::fromUtf16(format).arg(value));
}

bool IsEnterKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  return (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat();
}
}  // namespace

std::u16string HelpText() {
  std::u16string text;
  for (const char16_t* line : kHelpLines) {
    if (!text.empty()) text += u"\r\n";
    text += line;
  }
  return text;
}

MainWindow::MainWindow(ShellState& state, FolderChooser* chooser, QWidget* parent)
    : QWidget(parent, kFrame),
      state_(state),
      dialog_(this),
      chooser_(chooser != nullptr ? *chooser : dialog_) {
  static const bool accessible_as_window =
      (QAccessible::installFactory(MainWindowAccessible), true);
  (void)accessible_as_window;
  std::u16string title = kWindowTitle;
  if (state_.second_window) title += kSecondWindowTitleTail;
  setWindowTitle(ToQString(title));
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  pane_ = new PaneWidget(this);
  pane_->setObjectName(QStringLiteral("pane"));
  pane_->setAccessibleName(ToQString(kPaneName));
  pane_->setFont(PaneFont(*this));
  // The client area never gets smaller than the row of buttons above three
  // lines of the pane, so all six buttons stay in reach and the pane in
  // view, whatever size is stored or the user drags the frame to.
  setMinimumSize(kMinimumWidth, kPaneHeightLess + MinimumPaneHeight(*pane_));
  PlaceAtStart();
  const QSize client = size();
  pane_->setGeometry(kPaneLeftAtStart, kPaneTop, std::max(0, client.width() - kPaneWidthLess),
                     std::max(0, client.height() - kPaneHeightLess));

  buttons_ = new QButtonGroup(this);
  for (const ButtonSpec& spec : kButtons) {
    auto* button = new QPushButton(ToQString(spec.label), this);
    button->setObjectName(QString::fromLatin1(spec.name));
    button->setGeometry(spec.x, kButtonTop, spec.width, kButtonHeight);
    button->setAutoDefault(false);
    button->installEventFilter(this);  // Enter presses it, as Space does
    buttons_->addButton(button, spec.id);
  }
  connect(buttons_, &QButtonGroup::idClicked, this, &MainWindow::RunCommand);
  QAbstractButton* help = buttons_->button(kHelpId);
  help->setShortcut(QKeySequence(Qt::ALT | Qt::Key_H));
  help->setToolTip(ToQString(kHelpTip));
  help->setAccessibleName(ToQString(kHelpName));
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  status_->setAccessibleName(ToQString(kStatusName));
  status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  status_->setTextFormat(Qt::PlainText);
  // The desktop's usual keys: F1 for the help, Ctrl+Q to close as the close
  // box does.
  // (Named keys: the platform's standard sequences for these are empty
  // where no desktop theme runs.)
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, help, &QAbstractButton::click);
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  FitButtonFont();
  PlaceStatus();

  progress_ = new ProgressDialog(this);
  progress_->setObjectName(QStringLiteral("progressDialog"));
}

MainWindow::~MainWindow() = default;

void MainWindow::PlaceAtStart() {
  const Settings& s = state_.settings;
  // The stored corner is in device pixels, the stored client size in the
  // layout's own logical pixels (never below the smallest window).
  const QPoint stored(std::clamp(s.MainX, -kFarthest, kFarthest),
                      std::clamp(s.MainY, -kFarthest, kFarthest));
  const QSize client = QSize(std::clamp(s.MainW, 1, kLargest), std::clamp(s.MainH, 1, kLargest))
                           .expandedTo(minimumSize());
  // Every screen in device pixels, the primary one first.
  std::vector<QScreen*> screens;
  if (QScreen* primary = QGuiApplication::primaryScreen()) screens.push_back(primary);
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen != QGuiApplication::primaryScreen()) screens.push_back(screen);
  }
  std::vector<QRect> areas;
  for (const QScreen* screen : screens) {
    areas.push_back(ScaleOf(*screen).ToDevice(screen->geometry()));
  }
  // Which screen holds most of the window is judged at the primary screen's
  // scale; the window is then fitted at the scale of the screen chosen.
  const int index =
      screens.empty()
          ? -1
          : ScreenHoldingMost(QRect(stored, ScaleOf(*screens.front()).ToDevice(client)), areas);
  if (index < 0) {
    placed_ = QRect(stored, client);
  } else {
    // The whole window on the screen that holds most of it; the outer frame
    // is not known before the window is shown, so this fits the client area
    // at the frame's corner, and the first paint fits the frame
    // (FitFrameOnScreen).
    const QScreen& screen = *screens[static_cast<size_t>(index)];
    const ScreenScale scale = ScaleOf(screen);
    const QRect area = scale.ToDevice(UsableArea(screen));
    const auto fit = [&](QPoint corner) {
      return FitInside(QRect(corner, scale.ToDevice(client)), area).topLeft();
    };
    QPoint corner = fit(stored);
    if (state_.second_window) {
      // A second window opens down and right of the first, or up and left
      // where the screen ends, so that both are seen.
      const int step = scale.ToDevice(QSize(kSecondWindowOffset, kSecondWindowOffset)).width();
      const QPoint offset(step, step);
      const QPoint first = corner;
      corner = fit(first + offset);
      if (corner == first) corner = fit(first - offset);
    }
    placed_ = QRect(scale.ToLogical(corner),
                    client.boundedTo(UsableArea(screen).size()).expandedTo(minimumSize()));
  }
  const QScopedValueRollback placing(placing_, true);
  move(placed_.topLeft());  // outer frame position
  resize(placed_.size());   // client size
}

void MainWindow::FitFrameOnScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect frame = frameGeometry();
  const QRect fitted = FitInside(frame, UsableArea(*screen));
  if (fitted == frame) return;
  placed_ =
      QRect(fitted.topLeft(), (size() - (frame.size() - fitted.size())).expandedTo(minimumSize()));
  const QScopedValueRollback placing(placing_, true);
  move(placed_.topLeft());
  resize(placed_.size());
}

void MainWindow::NoteUserGeometry() {
  // Until the window is exposed the window system is still placing it;
  // after that, a change the program did not ask for is the user's (or the
  // window manager's on the user's behalf). Only the values that changed are
  // taken, so a move does not round the stored size. The position is
  // stored in device pixels, the size in logical ones, as the layout is.
  const QRect now(pos(), size());
  const QWindow* handle = windowHandle();
  if (placing_ || handle == nullptr || !handle->isExposed() || now == placed_ ||
      screen() == nullptr) {
    return;
  }
  const ScreenScale scale = ScaleOf(*screen());
  // At a fractional scale Qt rounds the device pixels the window system
  // reports to logical ones part by part (the frame's margins apart from
  // the window's corner, the far edge apart from the near one), so the
  // window the program placed can come back one logical pixel off: that is
  // no move or resize of the user's, and the values read stay stored.
  const int slack = scale.ratio == std::floor(scale.ratio) ? 0 : 1;
  const auto differs = [slack](int a, int b) { return std::abs(a - b) > slack; };
  const bool moved = differs(now.x(), placed_.x()) || differs(now.y(), placed_.y());
  const bool resized =
      differs(now.width(), placed_.width()) || differs(now.height(), placed_.height());
  if (!moved && !resized) return;
  Settings& s = state_.settings;
  if (moved) {
    const QPoint device = scale.ToDevice(now.topLeft());
    s.MainX = device.x();
    s.MainY = device.y();
  }
  if (resized) {
    s.MainW = now.width();
    s.MainH = now.height();
  }
  placed_ = now;
}

void MainWindow::Start(std::u16string_view notice) {
  ++busy_;
  show();
  raise();
  activateWindow();
  if (state_.settings.BaseFolder.empty() && ConfigureFolder(state_.settings, chooser_)) {
    SetStatus(StatusWith(kBaseFolderStatus, ToQString(state_.settings.BaseFolder)));
  }
  pane_->SetText(kWelcome);
  if (!notice.empty()) pane_->AppendLine(FitMessageLines(notice));
  --busy_;
  EndLoopIfRequested();
}

void MainWindow::RunCommand(int id) {
  ++busy_;
  // What the status line said is about the last command; the help changes
  // nothing it could be about.
  if (id != kHelpId) SetStatus({});
  if (id == kConfigId) {
    if (ConfigureFolder(state_.settings, chooser_)) {
      SetStatus(StatusWith(kBaseFolderStatus, ToQString(state_.settings.BaseFolder)));
    }
  } else if (id == kRefreshId) {
    Refresh();
  } else if (id == kSortId || id == kExportId) {
    CopyList(id);
  } else if (id == kDownloadId) {
    Download();
  } else if (id == kHelpId) {
    ShowHelp();
  }
  pane_->Flush();
  --busy_;
  EndLoopIfRequested();
}

void MainWindow::CopyList(int id) {
  // Before any refresh, or after one that found nothing, the clipboard may
  // hold something of the user's: an empty copy would only replace it.
  if (state_.keywords.empty()) {
    pane_->AppendLine(kNothingToCopy);
    return;
  }
  if (id == kSortId) {
    SortKeywords(state_.keywords, *pane_, clipboard_);
  } else {
    ExportKeywords(state_.keywords, *pane_, clipboard_);
  }
  const size_t count = state_.keywords.size();
  SetStatus(count == 1 ? std::u16string(kOneKeywordCopied)
                       : StatusWith(kKeywordsCopied, QString::number(count)));
}

void MainWindow::SetStatus(std::u16string text) {
  status_text_ = std::move(text);
  const QString whole = ToQString(status_text_);
  status_->setToolTip(whole);
  status_->setAccessibleName(status_text_.empty() ? ToQString(kStatusName) : whole);
  PlaceStatus();
}

void MainWindow::PlaceStatus() {
  if (status_ == nullptr) return;  // not made yet
  const int width = std::max(0, this->width() - kStatusLeft - kStatusRightMargin);
  status_->setGeometry(kStatusLeft, kButtonTop, width, kButtonHeight);
  status_->setText(
      status_->fontMetrics().elidedText(ToQString(status_text_), Qt::ElideMiddle, width));
}

void MainWindow::RequestQuit() {
  quit_requested_ = true;
  // The folder chooser and message boxes close as Cancel does, so the
  // command or start-up that shows them ends now; the progress dialog's
  // command runs to its end as it would for a close request.
  for (int nested = 0; nested < 8; ++nested) {
    auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || box == progress_) break;
    box->reject();
  }
  EndLoopIfRequested();
}

void MainWindow::EndLoopIfRequested() {
  // A modal dialog of the running command has its own loop, in which the
  // request can arrive; the command still runs to its end first.
  if (busy_ > 0 || !quit_requested_) return;
  quit_requested_ = false;
  // Queued, so that a request during start-up ends the loop that is about
  // to begin, not one that doesn't exist yet.
  QMetaObject::invokeMethod(this, &MainWindow::EndLoop, Qt::QueuedConnection);
}

void MainWindow::EndLoop() { QCoreApplication::exit(0); }

void MainWindow::Download() {
  PaintingPane pane(*pane_);
  pane.SetText(kDownloadStarting);
  pane.AppendLine(kDownloadStarted);
  DownloadCommandOptions options;
  // The base folder may be the working directory, where the settings file
  // in use lies: the unpacking never replaces it.
  options.settings_file = kSettingsFileName;
  options.fetch = download_options_;
  WindowProgress progress(*progress_, pane);
  progress_->Begin();
  const DownloadCommandResult result = RunDownloadCommand(state_.settings, options, progress);
  progress_->End();
  // A failed or cancelled download stays on screen, and the keyword list
  // stays as it was.
  if (!result.download.ok()) {
    for (const std::u16string& line : FailureLines(result.download, state_.settings)) {
      pane.AppendLine(line);
    }
    return;
  }
  // The refresh, from the sources the command has just read.
  RecomposePaths(state_.settings);
  const SourceLayout layout = SourceLayoutOf(state_.settings);
  RefreshPane refresh_pane(*pane_, layout);
  RefreshKeywords(layout, result.keywords, state_.keywords, refresh_pane);
  // The list is fresh: whatever follows a good download goes here.
  const ExtractCounts& counts = result.download.counts;
  if (counts.unreadable_names > 0) pane.AppendLine(NamesPassedOverLine(counts.unreadable_names));
  if (!counts.passed_over.empty()) pane.AppendLine(PassedOverLine(counts.passed_over));
  // The editors that hold install's files followed the new list.
  if (!result.follow_line.empty()) pane.AppendLine(FromUtf8(result.follow_line));
}

void MainWindow::Refresh() {
  RecomposePaths(state_.settings);
  const SourceLayout layout = SourceLayoutOf(state_.settings);
  RefreshPane pane(*pane_, layout);
  RefreshKeywords(layout, state_.keywords, pane);
}

void MainWindow::FitButtonFont() {
  QFont font = this->font();
  int pixels = QFontInfo(font).pixelSize();
  for (; pixels > 1; --pixels) {
    font.setPixelSize(pixels);
    const QFontMetrics metrics(font);
    bool fits = true;
    for (QAbstractButton* button : buttons_->buttons()) {
      QStyleOptionButton option;
      option.initFrom(button);
      // The label as drawn: the mnemonic's "&" is not.
      option.text = button->text().remove(QLatin1Char('&'));
      const QRect inside = style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
      const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
      if (metrics.horizontalAdvance(option.text) > inside.width() - margin ||
          metrics.height() > inside.height()) {
        fits = false;
        break;
      }
    }
    if (fits) break;
  }
  font.setPixelSize(pixels);
  for (QAbstractButton* button : buttons_->buttons()) button->setFont(font);
  // The status line shares the row, and so the font.
  if (status_ != nullptr) {
    status_->setFont(font);
    PlaceStatus();
  }
}

void MainWindow::ShowHelp() { ShowMessage(this, kHelpTitle, HelpText()); }

WindowGeometry MainWindow::Geometry() const {
  const Settings& s = state_.settings;
  return {s.MainX, s.MainY, s.MainW, s.MainH};
}

void MainWindow::PlacePane() {
  pane_->setGeometry(kPaneLeft, kPaneTop, std::max(0, width() - kPaneWidthLess),
                     std::max(0, height() - kPaneHeightLess));
}

void MainWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  NoteUserGeometry();
}

void MainWindow::paintEvent(QPaintEvent* event) {
  QWidget::paintEvent(event);
  if (painted_) return;
  painted_ = true;
  FitFrameOnScreen();
  // The icon is an SVG drawing: Qt's SVG engine is loaded only once the
  // window has been painted, so it does not delay the first paint.
  QTimer::singleShot(0, this,
                     [this] { setWindowIcon(QIcon(QStringLiteral(":/qvxkeywords.svg"))); });
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  NoteUserGeometry();
  PlaceStatus();
  // The first resize event comes with the window being shown, not with a
  // change of size: the pane keeps the place it was created at.
  if (event->oldSize().isValid() && event->size() != event->oldSize()) PlacePane();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitButtonFont();
  if (event->type() != QEvent::WindowStateChange) return;
  // A restore keeps the size, so no resize event comes; it still counts
  // as a size event.
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  if ((change->oldState() & Qt::WindowMinimized) && !(windowState() & Qt::WindowMinimized)) {
    PlacePane();
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  auto* button = qobject_cast<QAbstractButton*>(watched);
  if (button != nullptr && IsEnterKey(event)) {
    button->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // The window stays; the loop ends and shutdown closes it.
  event->ignore();
  EndLoop();
}

}  // namespace qvx
