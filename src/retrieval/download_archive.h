// The "Download" command's first half: fetch the source archive into the
// base folder and report the outcome; its last step unpacks the archive.
#pragma once

#include <string>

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
// into it, reporting in the pane. When the transfer fails (a cancel
// included) the pane ends with "File download failed!" and a line with the
// reason, nothing is unpacked and the result is false: the caller runs no
// refresh. Otherwise the archive is unpacked below BaseFolder and the
// result is true, unless the extraction was stopped by `extract.on_entry`
// (then "Unpacking cancelled" ends the pane and the result is false). On
// false, `err`, when given, gets the same reason as the pane's last line, in
// UTF-8.
bool DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& fetch = {}, const ExtractOptions& extract = {},
                     std::string* err = nullptr);

}  // namespace qvx
