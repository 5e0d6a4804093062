#include "retrieval/download_archive.h"

namespace qvx {
void DownloadArchive(const Settings&, OutputPane&, std::u16string&, const FetchOptions&) {}
}  // namespace qvx
