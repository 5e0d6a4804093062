#include "shell/main_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "base/native_path.h"
#include "base/text_codec.h"
#include "editors/follow_download.h"
#include "keywords/collect_keywords.h"
#include "keywords/export_keywords.h"
#include "keywords/refresh_keywords.h"
#include "keywords/sort_keywords.h"
#include "retrieval/download_archive.h"
#include "shell/message_box.h"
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
// The smallest client area that shows every button whole, with the margin
// they keep at the left and top on the other two sides as well.
constexpr QSize kMinimumClient(kButtons[std::size(kButtons) - 1].x +
                                   kButtons[std::size(kButtons) - 1].width + kButtonTop,
                               kButtonTop + kButtonHeight + kButtonTop);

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

// The conversion of the screen a window stands on.
ScreenScale ScaleOf(const QScreen& screen) {
  return {screen.geometry().topLeft(), screen.devicePixelRatio()};
}

// Stored numbers can be anything a 32-bit number holds; these bounds keep
// every sum below in range and leave any real screen layout untouched.
constexpr int kFarthest = 1 << 24;
constexpr int kLargest = 1 << 20;

// The pane's lines for a download that failed: a failure before the archive
// was in place is "File download failed!" and its reason, which names the
// address for a transfer and the base folder for the folder's trouble, so
// that the line says which of the two to check; an unpacking that stopped
// gives its reason alone, after "File downloaded OK". A cancel is the user's
// own and needs no place.
std::vector<std::u16string> FailureLines(const DownloadResult& result, const Settings& settings) {
  if (result.step == DownloadStep::kUnpack) {
    return {result.cancelled ? std::u16string(kExtractionStopped) : FromUtf8(result.reason)};
  }
  std::u16string reason = FromUtf8(result.reason);
  if (!result.cancelled && result.step == DownloadStep::kTransfer) {
    reason += u" (" + settings.ArchiveUrl + u")";
  } else if (!result.cancelled && result.step == DownloadStep::kFolder) {
    reason +=
        u" (" +
        (settings.BaseFolder.empty() ? std::u16string(kWorkingDirectory) : settings.BaseFolder) +
        u")";
  }
  return {kDownloadFailed, reason};
}

// The keyword lists below the base folder as editors take them; nullopt
// when no source could be read or the list is cut short.
std::optional<SyntaxInput> EditorKeywords(Settings settings) {
  RecomposePaths(settings);
  const CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  if (collected.sources_read == 0 || collected.too_many) return std::nullopt;
  SyntaxInput input;
  for (const FoundKeyword& found : collected.keywords) {
    if (found.category == KeywordCategory::kVersion && input.version.empty()) {
      input.version = found.keyword;
    } else if (found.category == KeywordCategory::kCommand) {
      input.commands.push_back(found.keyword);
    } else if (found.category == KeywordCategory::kFunction) {
      input.functions.push_back(found.keyword);
    }
  }
  return input;
}

// The pane as a long command writes to it: every line is painted at once,
// without waiting for the event loop.
class PaintingPane : public OutputPane {
 public:
  explicit PaintingPane(PaneWidget& pane) : pane_(pane) {}
  void SetText(std::u16string_view text) override {
    pane_.SetText(text);
    pane_.PaintNow();
  }
  void AppendLine(std::u16string_view text) override {
    pane_.AppendLine(text);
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
  setWindowTitle(ToQString(kWindowTitle));
  QPalette background = palette();
  background.setColor(QPalette::Window, background.color(QPalette::Button));
  setPalette(background);
  setAutoFillBackground(true);

  // The client area never gets smaller than the row of buttons, so all six
  // stay in reach whatever size is stored or the user drags the frame to.
  setMinimumSize(kMinimumClient);
  PlaceAtStart();
  const QSize client = size();

  pane_ = new PaneWidget(this);
  pane_->setObjectName(QStringLiteral("pane"));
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
  // The desktop's usual keys: F1 for the help, Ctrl+Q to close as the close
  // box does.
  // (Named keys: the platform's standard sequences for these are empty
  // where no desktop theme runs.)
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
  connect(f1, &QShortcut::activated, help, &QAbstractButton::click);
  auto* quit = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this);
  connect(quit, &QShortcut::activated, this, &QWidget::close);
  FitButtonFont();

  pane_->setFont(PaneFont(*this));
  progress_ = new ProgressDialog(this);
  progress_->setObjectName(QStringLiteral("progressDialog"));
}

MainWindow::~MainWindow() = default;

void MainWindow::PlaceAtStart() {
  const Settings& s = state_.settings;
  // The stored corner is in device pixels, the stored client size in the
  // layout's own logical pixels (never below the buttons' row).
  const QPoint corner(std::clamp(s.MainX, -kFarthest, kFarthest),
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
          : ScreenHoldingMost(QRect(corner, ScaleOf(*screens.front()).ToDevice(client)), areas);
  if (index < 0) {
    placed_ = QRect(corner, client);
  } else {
    // The whole window on the screen that holds most of it; the outer frame
    // is not known before the window is shown, so this fits the client area
    // at the frame's corner, and the first paint fits the frame
    // (FitFrameOnScreen).
    const QScreen& screen = *screens[static_cast<size_t>(index)];
    const ScreenScale scale = ScaleOf(screen);
    const QRect fitted = FitInside(QRect(corner, scale.ToDevice(client)),
                                   scale.ToDevice(screen.availableGeometry()));
    placed_ = QRect(scale.ToLogical(fitted.topLeft()),
                    client.boundedTo(screen.availableGeometry().size()).expandedTo(minimumSize()));
  }
  const QScopedValueRollback placing(placing_, true);
  move(placed_.topLeft());  // outer frame position
  resize(placed_.size());   // client size
}

void MainWindow::FitFrameOnScreen() {
  const QScreen* screen = this->screen();
  if (screen == nullptr) return;
  const QRect frame = frameGeometry();
  const QRect fitted = FitInside(frame, screen->availableGeometry());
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
  Settings& s = state_.settings;
  if (now.topLeft() != placed_.topLeft()) {
    const QPoint device = scale.ToDevice(now.topLeft());
    s.MainX = device.x();
    s.MainY = device.y();
  }
  if (now.size() != placed_.size()) {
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
  if (state_.settings.BaseFolder.empty()) ConfigureFolder(state_.settings, chooser_);
  pane_->SetText(kWelcome);
  if (!notice.empty()) pane_->AppendLine(notice);
  --busy_;
  EndLoopIfRequested();
}

void MainWindow::RunCommand(int id) {
  ++busy_;
  if (id == kConfigId) {
    ConfigureFolder(state_.settings, chooser_);
  } else if (id == kRefreshId) {
    Refresh();
  } else if (id == kSortId) {
    SortKeywords(state_.keywords, *pane_, clipboard_);
  } else if (id == kExportId) {
    ExportKeywords(state_.keywords, *pane_, clipboard_);
  } else if (id == kDownloadId) {
    Download();
  } else if (id == kHelpId) {
    ShowHelp();
  }
  pane_->Flush();
  --busy_;
  EndLoopIfRequested();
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
  DownloadRequest request;
  request.url = state_.settings.ArchiveUrl;
  request.base_folder = state_.settings.BaseFolder;
  // The base folder may be the working directory, where the settings file
  // in use lies: the unpacking never replaces it.
  request.settings_file = kSettingsFileName;
  request.fetch = download_options_;
  request.fetch.on_progress = [this](const TransferProgress& p) { return progress_->Transfer(p); };
  request.on_entry = [this](std::uint64_t entries) { return progress_->Unpacked(entries); };
  PaintingPane pane(*pane_);
  pane.SetText(kDownloadStarting);
  pane.AppendLine(kDownloadStarted);
  request.on_fetched = [&pane] { pane.AppendLine(kDownloadOk); };
  progress_->Begin();
  const DownloadResult result = DownloadArchive(request);
  progress_->End();
  // A failed or cancelled download stays on screen, and the keyword list
  // stays as it was.
  if (!result.ok()) {
    for (const std::u16string& line : FailureLines(result, state_.settings)) pane.AppendLine(line);
    return;
  }
  Refresh();
  // The list is fresh: whatever follows a good download goes here.
  if (result.counts.unreadable_names > 0) {
    pane_->AppendLine(NamesPassedOverLine(result.counts.unreadable_names));
  }
  if (!result.counts.passed_over.empty()) {
    pane_->AppendLine(PassedOverLine(result.counts.passed_over));
  }
  // The editors that hold install's files follow the new list; one line
  // under the list says so.
  std::string no_home;
  const std::optional<UserFolders> folders = UserFoldersFromEnvironment(&no_home);
  const std::optional<SyntaxInput> list_after = EditorKeywords(state_.settings);
  if (folders && list_after) {
    const std::string line =
        FollowLine(FollowDownload(*list_after, NativePath(state_.settings.BaseFolder), *folders));
    if (!line.empty()) pane_->AppendLine(FromUtf8(line));
  }
}

void MainWindow::Refresh() {
  RecomposePaths(state_.settings);
  RefreshKeywords(SourceLayoutOf(state_.settings), state_.keywords, *pane_);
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
