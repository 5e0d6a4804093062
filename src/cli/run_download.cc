#include "cli/run_download.h"

#include <unistd.h>

#include <string>

#include "base/create_directory_level.h"
#include "base/native_path.h"
#include "cli/cli_messages.h"
#include "cli/interrupt_scope.h"
#include "cli/progress_report.h"
#include "commands/download_command.h"

namespace qvx {
namespace {

// The command line's side of a running Download: the progress on standard
// error, and Ctrl-C (SIGTERM, SIGHUP) as its Cancel. A signal after the
// unpacking keeps the editors as they are; once they follow, the follow
// runs to its end.
class CliProgress : public DownloadProgress {
 public:
  explicit CliProgress(ProgressReport& report) : report_(report) {}
  bool Transfer(const TransferProgress& progress) override {
    report_.Transfer(progress);
    return !InterruptScope::Interrupted();
  }
  void Fetched() override {}
  bool Unpacked(std::uint64_t entries) override {
    report_.Entries(entries);
    return !InterruptScope::Interrupted();
  }
  bool MayFollow() override {
    report_.Finish();
    return !InterruptScope::Interrupted();
  }

 private:
  ProgressReport& report_;
};

// Where a failed download went wrong and what names another: the address
// for the server's trouble, the base folder for the disk's; empty where
// neither helps.
QString Where(const DownloadResult& result, const Settings& settings) {
  switch (result.failure.cause) {
    case FailureCause::kCancelled:
    case FailureCause::kModule:
      return {};
    case FailureCause::kDiskFull:
    case FailureCause::kFile:
    case FailureCause::kBusy:
      return QStringLiteral("; folder %1 (--folder names another)")
          .arg(settings.BaseFolder.empty() ? QStringLiteral("the working directory")
                                           : ShownPath(settings.BaseFolder));
    default:
      break;
  }
  if (result.step == DownloadStep::kUnpack) return {};
  return QStringLiteral("; address %1 (--url names another)")
      .arg(QString::fromStdU16String(settings.ArchiveUrl));
}

}  // namespace

int RunDownload(const Settings& settings, const std::string& settings_file, bool quiet) {
  ProgressReport report(quiet, ::isatty(STDERR_FILENO) == 1);
  report.Line(QStringLiteral("Downloading %1 into %2")
                  .arg(QString::fromStdU16String(settings.ArchiveUrl),
                       ShownPath(settings.BaseFolder + kArchiveFileName))
                  .toStdString());
  // A base folder named on the command line may not exist yet; unpacking
  // makes only the folders below it.
  if (!settings.BaseFolder.empty()) CreateDirectoryLevel(settings.BaseFolder);
  InterruptScope interrupts;
  CliProgress progress(report);
  DownloadCommandOptions options;
  // The base folder may hold the settings file just read: an entry named
  // like it never replaces it, as in the window.
  options.settings_file = settings_file;
  const DownloadCommandResult result = RunDownloadCommand(settings, options, progress);
  StopNetworkIfStarted();
  report.Finish();
  const DownloadResult& download = result.download;
  if (!download.ok()) {
    if (download.cancelled()) {
      PrintLine(download.step == DownloadStep::kUnpack
                    ? QStringLiteral("unpacking cancelled: files not unpacked yet keep their old "
                                     "content")
                    : QStringLiteral("download cancelled: the archive and the sources are as "
                                     "they were"));
      return kFailed;
    }
    // One line, as every failure of the command line.
    PrintLine(QStringLiteral("download failed: %1").arg(QString::fromStdString(download.reason)) +
              Where(download, settings));
    return kFailed;
  }
  // The sources are in place: whatever follows a good download goes here.
  if (!quiet) {
    if (download.counts.unreadable_names > 0) {
      PrintLine(QStringLiteral("warning: ") +
                QString::fromStdU16String(NamesPassedOverLine(download.counts.unreadable_names)));
    }
    if (!download.counts.passed_over.empty()) {
      PrintLine(QStringLiteral("warning: ") +
                QString::fromStdU16String(PassedOverLine(download.counts.passed_over)));
    }
  }
  report.Line(QStringLiteral("Unpacked %1 below %2")
                  .arg(ShownPath(download.archive_path),
                       settings.BaseFolder.empty() ? QStringLiteral("the working directory")
                                                   : ShownPath(settings.BaseFolder))
                  .toStdString());
  if (result.follow_outcome == FollowOutcome::kStopped) {
    PrintLine(QStringLiteral("editors not updated: stopped before they followed the new list"));
    return kFailed;
  }
  if (!result.follow_line.empty()) PrintLine(QString::fromStdString(result.follow_line));
  // The download and the follow ran to their end: a signal that came too
  // late to stop anything does not turn the run into a stopped one.
  InterruptScope::Dismiss();
  return kDone;
}

}  // namespace qvx
