#include "shell/progress_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/qt_text.h"
#include "shell/shell_strings.h"

namespace qvx {

namespace {
// A command shorter than this never shows the dialog.
constexpr qint64 kShowAfterMs = 500;
// Once it is up, the dialog is brought up to date at most this often: a fast
// transfer reports thousands of pieces a second, and drawing each would
// slow it down. Cancel still answers within this time.
constexpr qint64 kStepMs = 40;

QString DataSize(std::int64_t bytes) { return QLocale().formattedDataSize(bytes); }
}  // namespace

ProgressDialog::ProgressDialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(ToQString(kProgressTitle));
  setWindowModality(Qt::ApplicationModal);
  heading_ = new QLabel(this);
  heading_->setObjectName(QStringLiteral("headingLabel"));
  detail_ = new QLabel(this);
  detail_->setObjectName(QStringLiteral("detailLabel"));
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("progressBar"));
  bar_->setAccessibleName(ToQString(kProgressBarName));
  bar_->setRange(0, 100);
  bar_->hide();
  cancel_ = new QPushButton(ToQString(kCancelLabel), this);
  cancel_->setObjectName(QStringLiteral("cancelButton"));
  cancel_->setDefault(true);
  connect(cancel_, &QPushButton::clicked, this, &ProgressDialog::reject);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(detail_);
  layout->addWidget(bar_);
  layout->addStretch();
  layout->addLayout(buttons);
  // Wide enough that the growing numbers don't resize it.
  setMinimumWidth(fontMetrics().horizontalAdvance(QLatin1Char('0')) * 48);
}

void ProgressDialog::Begin() {
  cancelled_ = false;
  heading_->clear();
  detail_->clear();
  bar_->hide();
  clock_.start();
}

void ProgressDialog::End() {
  hide();
  clock_.invalidate();
}

void ProgressDialog::reject() { cancelled_ = true; }

bool ProgressDialog::Due() const {
  if (!clock_.isValid()) return false;
  // Until the dialog is up nothing blocks the main window, so no events may
  // be handled yet.
  if (!isVisible()) return clock_.elapsed() >= kShowAfterMs;
  return clock_.elapsed() - last_step_ms_ >= kStepMs;
}

bool ProgressDialog::Transfer(const TransferProgress& progress) {
  if (!Due()) return !cancelled_;
  QString detail;
  int percent = -1;
  if (progress.total > 0) {
    percent = static_cast<int>(progress.received * 100 / progress.total);
    detail = ToQString(kBytesOfTotal)
                 .arg(DataSize(progress.received), DataSize(progress.total))
                 .arg(percent);
  } else {
    detail = ToQString(kBytesReceived).arg(DataSize(progress.received));
  }
  if (progress.bytes_per_second >= 1) {
    detail += ToQString(kTransferRate)
                  .arg(DataSize(static_cast<std::int64_t>(progress.bytes_per_second)));
  }
  return Step(ToQString(kDownloadingHeading), detail, percent);
}

bool ProgressDialog::Unpacked(std::uint64_t entries_done) {
  if (!Due()) return !cancelled_;
  const QString detail = entries_done == 1 ? ToQString(kOneEntryUnpacked)
                                           : ToQString(kEntriesUnpacked).arg(entries_done);
  return Step(ToQString(kUnpackingHeading), detail, -1);
}

bool ProgressDialog::Step(const QString& heading, const QString& detail, int percent) {
  last_step_ms_ = clock_.elapsed();
  heading_->setText(heading);
  detail_->setText(detail);
  // A share when the length is known; without one a busy bar (an empty
  // range), which moves on its own, so the dialog still shows life.
  if (percent >= 0) {
    bar_->setRange(0, 100);
    bar_->setValue(percent);
  } else {
    bar_->setRange(0, 0);
  }
  if (!bar_->isVisibleTo(this)) bar_->show();
  if (!isVisible()) show();
  // The main window is blocked by the dialog: this paints and answers the
  // window manager, takes the dialog's own input, and starts nothing else.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  return !cancelled_;
}

}  // namespace qvx
