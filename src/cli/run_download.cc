#include "cli/run_download.h"

#include <unistd.h>

#include <string>

#include "base/create_directory_level.h"
#include "base/native_path.h"
#include "cli/cli_messages.h"
#include "cli/interrupt_scope.h"
#include "cli/progress_report.h"
#include "cli/result_text.h"
#include "editors/follow_download.h"
#include "keywords/collect_keywords.h"
#include "retrieval/download_archive.h"
#include "retrieval/extract_archive.h"
#include "retrieval/fetch_to_file.h"

namespace qvx {
namespace {

// The keyword list below the base folder as a refresh reads it; nullopt when
// no source could be read or the list is cut short.
std::optional<SyntaxInput> ListNow(const Settings& settings) {
  CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  if (collected.sources_read == 0 || collected.too_many) return std::nullopt;
  return EditorInput(collected.keywords, false, {"bas"});
}

// The editors that hold install's files follow the list just unpacked; one
// line says what changed. Their failure leaves the download a success.
void FollowEditors(const Settings& settings) {
  std::string err;
  const std::optional<UserFolders> folders = UserFoldersFromEnvironment(&err);
  const std::optional<SyntaxInput> after = ListNow(settings);
  if (!folders || !after) return;
  const std::string line =
      FollowLine(FollowDownload(*after, NativePath(settings.BaseFolder), *folders));
  if (!line.empty()) PrintLine(QString::fromStdString(line));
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
  DownloadRequest request;
  request.url = settings.ArchiveUrl;
  request.base_folder = settings.BaseFolder;
  // The base folder may hold the settings file just read: an entry named
  // like it never replaces it, as in the window.
  request.settings_file = settings_file;
  request.fetch.on_progress = [&report](const TransferProgress& progress) {
    report.Transfer(progress);
    return !InterruptScope::Interrupted();
  };
  request.on_entry = [&report](std::uint64_t done) {
    report.Entries(done);
    return !InterruptScope::Interrupted();
  };
  const DownloadResult result = DownloadArchive(request);
  StopNetworkIfStarted();
  report.Finish();
  if (!result.ok()) {
    const bool stopped = result.step == DownloadStep::kUnpack && result.cancelled;
    PrintLine(QStringLiteral("download failed: %1")
                  .arg(stopped ? QStringLiteral("Unpacking cancelled")
                               : QString::fromStdString(result.reason)));
    return kFailed;
  }
  // The sources are in place: whatever follows a good download goes here.
  if (!quiet) {
    if (result.counts.unreadable_names > 0) {
      PrintLine(QStringLiteral("warning: ") +
                QString::fromStdU16String(NamesPassedOverLine(result.counts.unreadable_names)));
    }
    if (!result.counts.passed_over.empty()) {
      PrintLine(QStringLiteral("warning: ") +
                QString::fromStdU16String(PassedOverLine(result.counts.passed_over)));
    }
  }
  report.Line(QStringLiteral("Unpacked %1 below %2")
                  .arg(ShownPath(result.archive_path), settings.BaseFolder.empty()
                                                           ? QStringLiteral("the working directory")
                                                           : ShownPath(settings.BaseFolder))
                  .toStdString());
  FollowEditors(settings);
  return kDone;
}

}  // namespace qvx
