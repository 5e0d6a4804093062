#include "retrieval/download_archive.h"

#include "base/text_codec.h"

namespace qvx {

bool DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& fetch, const ExtractOptions& extract, std::string* err) {
  pane.SetText(kDownloadStarting);
  pane.AppendLine(kDownloadStarted);
  StartNetwork();
  archive_path = settings.BaseFolder + kArchiveFileName;
  std::string reason;
  if (!FetchToFile(settings.ArchiveUrl, archive_path, fetch, &reason)) {
    pane.AppendLine(kDownloadFailed);
    pane.AppendLine(FromUtf8(reason));
    if (err != nullptr) *err = reason;
    return false;
  }
  pane.AppendLine(kDownloadOk);

  // Only a stop asked for by `extract.on_entry` fails the command; what
  // else ends the unpacking early leaves the entries written so far.
  bool stopped = false;
  ExtractOptions watched = extract;
  if (extract.on_entry) {
    watched.on_entry = [&](std::uint64_t entries_done) {
      stopped = !extract.on_entry(entries_done);
      return !stopped;
    };
  }
  ExtractArchive(archive_path, settings.BaseFolder, watched);
  if (!stopped) return true;
  pane.AppendLine(kExtractionStopped);
  if (err != nullptr) *err = ToUtf8(kExtractionStopped);
  return false;
}

}  // namespace qvx
