#include "retrieval/download_archive.h"

#include "retrieval/extract_archive.h"

namespace qvx {

void DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& options) {
  pane.SetText(u"Downloading, please wait...");
  pane.AppendLine(u"File download started...");
  StartNetwork();
  archive_path = settings.BaseFolder + kArchiveFileName;
  const bool ok = FetchToFile(settings.ArchiveUrl, archive_path, options);
  pane.AppendLine(ok ? u"File downloaded OK" : u"File download failed!");
  ExtractArchive(archive_path, settings.BaseFolder);
}

}  // namespace qvx
