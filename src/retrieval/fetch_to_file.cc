#include "retrieval/fetch_to_file.h"

namespace qvx {
bool StartNetwork() { return true; }
void StopNetwork() {}
bool FetchToFile(std::u16string_view, std::u16string_view, const FetchOptions&) { return false; }
}  // namespace qvx
