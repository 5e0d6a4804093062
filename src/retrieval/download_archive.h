// The "Download" command's first half: fetch the source archive into the
// base folder and report the outcome; its last step unpacks the archive.
#pragma once

#include <string>

#include "retrieval/fetch_to_file.h"
#include "base/output_pane.h"
#include "settings/settings.h"

namespace qvx {

inline constexpr char16_t kArchiveFileName[] = u"QVXmaster.zip";

// Sets `archive_path` to BaseFolder + "QVXmaster.zip", fetches ArchiveUrl into
// it reporting in the pane, then extracts whatever archive is there.
void DownloadArchive(const Settings& settings, OutputPane& pane, std::u16string& archive_path,
                     const FetchOptions& options = {});

}  // namespace qvx
