// The program's one window: the output pane, the six buttons and the
// command each runs, the size rule for the pane, and the close request
// that ends the command loop. Its parts carry object names: the pane
// "pane", the buttons "configButton", "downloadButton", "refreshButton",
// "sortButton", "exportButton" and "helpButton", the status line beside them
// "statusLine", and the progress dialog "progressDialog".
#pragma once

#include <QWidget>
#include <string>

#include "keywords/keyword_list.h"
#include "retrieval/fetch_to_file.h"
#include "settings/settings.h"
#include "shell/folder_chooser_dialog.h"
#include "shell/qt_clipboard.h"

class QButtonGroup;
class QLabel;

namespace qvx {

class PaneWidget;
class ProgressDialog;

// What the shell holds from start to exit.
struct ShellState {
  KeywordList keywords;  // made first, before anything else happens
  Settings settings;
  // Another window holds the settings file: this one opens beside it, with a
  // title that tells the two apart, since nothing it changes is saved.
  bool second_window = false;
};

class MainWindow : public QWidget {
  Q_OBJECT

 public:
  // Makes the window at the stored outer position and client size (offset
  // from it for a second window), with the pane, the buttons, the status
  // line and the pane's font; it is not shown yet. `state`
  // must outlive the window. `chooser` asks for the base folder (the
  // window's own folder dialog when null) and must outlive the window too.
  explicit MainWindow(ShellState& state, FolderChooser* chooser = nullptr,
                      QWidget* parent = nullptr);
  ~MainWindow() override;

  // The rest of start-up: shows and activates the window, asks for the base
  // folder while none is stored, and greets in the pane, followed by
  // `notice` unless that is empty, its lines broken to the pane's width.
  void Start(std::u16string_view notice = {});

  // Ends the command loop as the close request does, for a request from
  // outside the window (a signal). An open folder chooser or message box is
  // closed as Cancel closes it; while a command or start-up runs, the request
  // takes effect when that ends.
  void RequestQuit();

  // The "?" command: the help text in a message box.
  void ShowHelp();

  // The status line's whole text: what the last command did, beyond the
  // pane; empty when it has nothing to confirm.
  std::u16string Status() const { return status_text_; }

  // The geometry to store: outer position in device pixels and client size in
  // logical pixels (the unit of the buttons and the pane).
  // It is the stored one until the user moves or resizes the window, then
  // where the user put it; the program's own placement at start (fitting the
  // window onto a screen) never changes it.
  WindowGeometry Geometry() const;

  // What every download is told beyond its address and its progress; the
  // program keeps the defaults, tests shorten the time limits and bring
  // their own certificate authority.
  FetchOptions& DownloadOptions() { return download_options_; }

 protected:
  void moveEvent(QMoveEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Runs the command of the control with `id` to its end; other ids (the
  // pane's) do nothing.
  void RunCommand(int id);
  // "Sort" and "Export": without a keyword list the clipboard is left as it
  // is and the pane says so; otherwise the status line confirms the copy.
  void CopyList(int id);
  void PlacePane();
  // The status line fills the row right of the buttons; a text too long for
  // it is shortened in the middle on screen and kept whole for assistive
  // technology and as the tool tip.
  void PlaceStatus();
  void SetStatus(std::u16string text);
  // Opens the window at the stored geometry (the corner converted from device
  // pixels, the client size no smaller than the buttons' row), moved (made
  // smaller only where it must) fully onto the screen that holds most of it.
  void PlaceAtStart();
  // Once the frame is known (first paint): the same for the outer frame.
  void FitFrameOnScreen();
  // A move or resize that the program did not make: once the window is
  // exposed, the user's, unless it only confirms placed_; it goes into the
  // stored geometry.
  void NoteUserGeometry();
  // "Download" with its progress dialog; the refresh follows a success only.
  void Download();
  // "Refresh": the record's source paths become full paths below the base
  // folder, as after Config, and the keywords are read from there.
  void Refresh();
  // The largest font, up to the window's own, in which every button's label
  // fits inside its button.
  void FitButtonFont();
  // The close request's work: the command loop ends.
  void EndLoop();
  // A RequestQuit that came while busy_ is run once nothing is busy.
  void EndLoopIfRequested();

  int busy_ = 0;  // start-up or a command is running
  bool quit_requested_ = false;
  bool painted_ = false;
  bool placing_ = false;  // the program itself moves or resizes the window
  QRect placed_;          // outer position and client size last asked for or seen

  ShellState& state_;
  PaneWidget* pane_ = nullptr;
  QButtonGroup* buttons_ = nullptr;
  QLabel* status_ = nullptr;
  std::u16string status_text_;
  FolderChooserDialog dialog_;
  FolderChooser& chooser_;  // dialog_ unless the maker passed another
  QtClipboard clipboard_;
  ProgressDialog* progress_ = nullptr;
  FetchOptions download_options_;
};

// The help text: its eight lines joined by CR LF.
std::u16string HelpText();

}  // namespace qvx
