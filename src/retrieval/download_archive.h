// The "Download" command's first half: fetch the source archive into the
// base folder and report the outcome; its last step unpacks the archive.
#pragma once

#include <string>
#include <vector>

#include "base/output_pane.h"
#include "retrieval/extract_archive.h"
#include "retrieval/fetch_to_file.h"
#include "settings/settings.h"

namespace qvx {

inline constexpr char16_t kArchiveFileName[] = u"QVXmaster.zip";
inline constexpr char16_t kDownloadStarting[] = u"Downloading, please wait...";
inline constexpr char16_t kDownloadStarted[] = u"File download started...";
inline constexpr char16_t kDownloadOk[] = u"File downloaded OK";
inline constexpr char16_t kDownloadFailed[] = u"File download failed!";
inline constexpr char16_t kExtractionStopped[] = u"Unpacking cancelled";

// Sets `archive_path` to BaseFolder + "QVXmaster.zip" and fetches ArchiveUrl
// into a temporary file beside it, reporting in the pane. Only a transfer
// that succeeded into a whole ZIP archive (CheckZipArchive) replaces the
// archive; on any failure (a cancel, a bad address, an HTML page, a cut
// archive, another download into the same folder still running) the old
// archive stays byte for byte, no temporary file is left, the pane ends with
// "File download failed!" and a line with the reason, nothing is unpacked
// and the result is false: the caller runs no refresh. Otherwise the
// archive is unpacked below BaseFolder and the result is true, unless the
// unpacking stopped: then the pane ends with "Unpacking cancelled" (a stop
// by `extract.on_entry`) or with the line that names the entry and the
// reason, and the result is false. On false, `err`, when given, gets the
// same reason as the pane's last line, in UTF-8.
// The line that counts the entries an unpacking passed over with a reason
// (a write-protected file, data that can't be read) and names the first few
// of them with their reasons.
std::u16string PassedOverLine(const std::vector<PassedOverEntry>& entries);

// The line that counts the entries an unpacking passed over because their
// names can't be read.
std::u16string NamesPassedOverLine(std::uint64_t count);

bool DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& fetch = {}, const ExtractOptions& extract = {},
                     std::string* err = nullptr);

}  // namespace qvx
