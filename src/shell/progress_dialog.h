// The progress dialog of the "Download" command: bytes received, the total
// and percentage when the server announces a length, the rate, then the
// entries unpacked, and a Cancel button.
//
// There is one thread, so the dialog lives inside the command: the command's
// progress callbacks call Transfer() and Unpacked(), which show the dialog
// once the command has run for half a second (a fast download never flashes
// it) and from then on handle the pending window events. The dialog is
// application-modal, so meanwhile the main window takes no input and no
// close request: no command starts inside another.
//
// Its parts carry object names: "headingLabel" (what is going on),
// "detailLabel" (how far it has come), "progressBar" and "cancelButton".
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <cstdint>

#include "retrieval/fetch_to_file.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvx {

class ProgressDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ProgressDialog(QWidget* parent);

  // A command begins: the clock starts, Cancel is forgotten; hidden.
  void Begin();
  // The command is over: hidden again.
  void End();

  // Report a step; each returns false once the user has cancelled.
  bool Transfer(const TransferProgress& progress);
  bool Unpacked(std::uint64_t entries_done);

 public slots:
  // Escape and the dialog's close button cancel too; the dialog itself stays
  // until the command has ended.
  void reject() override;

 private:
  // Whether a report is to be shown now: half a second after Begin() for
  // the first, then at most every few hundredths of a second.
  bool Due() const;
  // Shows the report, the dialog too if it is not up yet, and handles the
  // pending events.
  bool Step(const QString& heading, const QString& detail, int percent);

  QElapsedTimer clock_;
  qint64 last_step_ms_ = 0;  // when the dialog was last brought up to date
  bool cancelled_ = false;
  QLabel* heading_ = nullptr;
  QLabel* detail_ = nullptr;
  QProgressBar* bar_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace qvx
