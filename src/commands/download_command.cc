/*
 * Runs a download from the fetch to the update of the editors and gathers the outcome of each
 * stage in one result. The caller's DownloadProgress is hooked into the request as callbacks and
 * asked once more before the editors are touched. A failed download returns at once with the later
 * fields at their defaults. After a good one, a single reading of the sources serves both the
 * caller and the editors.
 */
#include "commands/download_command.h"

#include "base/native_path.h"
#include "commands/editor_input.h"
#include "editors/install_plan.h"
#include "settings/source_layout.h"

namespace qvx {
namespace {

// The list editors are written from, when the sources give a whole one.
std::optional<SyntaxInput> ListForEditors(const CollectedKeywords& collected) {
  // A partial list would take keywords away from editors that already have them.
  if (collected.sources_read == 0 || collected.too_many) return std::nullopt;
  return EditorInput(collected.keywords);
}

// Where a download meets the editors: the one call of the follow.
void FollowEditors(const Settings& settings, const CollectedKeywords& after,
                   DownloadProgress& progress, DownloadCommandResult& result) {
  std::string no_home;
  const std::optional<UserFolders> folders = UserFoldersFromEnvironment(&no_home);
  const std::optional<SyntaxInput> list = ListForEditors(after);
  // Leaves the outcome at kNotRun without asking MayFollow. The text in `no_home` is not passed
  // on.
  if (!folders || !list) return;
  if (!progress.MayFollow()) {
    result.follow_outcome = FollowOutcome::kStopped;
    return;
  }
  result.follow = FollowDownload(*list, NativePath(settings.BaseFolder), *folders);
  result.follow_outcome = FollowOutcome::kDone;
  result.follow_line = FollowLine(result.follow);
}

}  // namespace

DownloadCommandResult RunDownloadCommand(const Settings& settings,
                                         const DownloadCommandOptions& options,
                                         DownloadProgress& progress) {
  const SourceLayout layout = SourceLayoutOf(settings);
  DownloadRequest request;
  request.url = settings.ArchiveUrl;
  request.base_folder = settings.BaseFolder;
  request.settings_file = options.settings_file;
  request.fetch = options.fetch;
  // Set after `options.fetch` is copied, as that assignment would overwrite it. The callbacks hold
  // `progress` by reference, which outlives `request`.
  request.fetch.on_progress = [&progress](const TransferProgress& p) {
    return progress.Transfer(p);
  };
  request.on_fetched = [&progress] { progress.Fetched(); };
  request.on_entry = [&progress](std::uint64_t entries) { return progress.Unpacked(entries); };

  DownloadCommandResult result;
  result.download = DownloadArchive(request);
  if (!result.download.ok()) return result;
  result.keywords = CollectKeywords(layout);
  if (options.follow) FollowEditors(settings, result.keywords, progress, result);
  return result;
}

}  // namespace qvx
