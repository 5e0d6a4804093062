// The "Download" command without its window: fetch the source archive into
// the base folder and unpack it there, and say what happened. The window and
// the command line each turn the result into their own lines.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "retrieval/extract_archive.h"
#include "retrieval/fetch_to_file.h"
#include "retrieval/io_failure.h"

namespace qvx {

inline constexpr char16_t kArchiveFileName[] = u"QVXmaster.zip";

// What a download is asked to do: only what it needs of the settings.
struct DownloadRequest {
  std::u16string url;          // the archive's address
  std::u16string base_folder;  // where the archive is stored and unpacked; "" the working directory
  // The file-system name of the settings file in use, which no entry may
  // replace (empty: none).
  std::string settings_file;
  FetchOptions fetch;
  // Called once the archive is fetched and in place, before the unpacking
  // starts.
  std::function<void()> on_fetched;
  // The unpacking's progress, as ExtractOptions::on_entry; false stops it.
  std::function<bool(std::uint64_t entries_done)> on_entry;
};

// How far a download got.
enum class DownloadStep {
  kStart,     // the program's module could not be loaded; nothing was touched
  kFolder,    // the base folder: the lock, the archive file; the archive stays as it was
  kTransfer,  // the transfer, the check of the archive; the archive stays as it was
  kUnpack,    // the archive is replaced; the unpacking stopped, no refresh may follow
  kDone,      // fetched and unpacked to the end: the refresh follows
};

// What a download did. The one record a failing call of this layer gives
// in place of bool and err: its callers need the step that failed and the
// typed cause besides the line, and the counts also of a good download.
struct DownloadResult {
  std::u16string archive_path;  // the base folder + "QVXmaster.zip"
  DownloadStep step = DownloadStep::kStart;
  IoFailure failure;     // why the step failed (a cancel is kCancelled)
  std::string reason;    // why the step failed: one plain line, UTF-8
  ExtractCounts counts;  // of the unpacking, also of one that stopped

  bool ok() const { return step == DownloadStep::kDone; }
  // The step was stopped by a cancel: the user's own choice, no failure.
  bool cancelled() const { return !ok() && failure.cause == FailureCause::kCancelled; }
};

// Fetches the request's address into a temporary file in its base folder
// and renames it over the base folder + "QVXmaster.zip" only when the
// transfer succeeded into a whole ZIP archive (CheckZipArchive); then
// unpacks it below the base folder (ExtractArchive). On any failure before
// the archive is in place (a cancel, a bad address, an HTML page, a cut
// archive, a missing folder, another download into the same folder still
// running) the old archive stays byte for byte, no temporary file is left
// and nothing is unpacked. One download per base folder runs at a time
// (DownloadLock); while the lock is held, temporary files that a killed
// download or unpacking left in the base folder are removed, and no entry
// may write the lock file or a transfer's temporary file. Writes nothing
// but files: what happened is in the result, for the caller to show.
DownloadResult DownloadArchive(const DownloadRequest& request);

// The line that counts the entries an unpacking passed over with a reason
// (a write-protected file, data that can't be read) and names the first few
// of them with their reasons.
std::u16string PassedOverLine(const std::vector<PassedOverEntry>& entries);

// The line that counts the entries an unpacking passed over because their
// names can't be read.
std::u16string NamesPassedOverLine(std::uint64_t count);

}  // namespace qvx
