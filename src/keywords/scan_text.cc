#include "keywords/scan_text.h"

#include <string>

namespace qvx {

namespace {

// How many characters of the text, from the marker's first one on, may hold
// the keyword's two quotes.
constexpr size_t kWindowLength = 60;

// Occurrences of `marker` in `text`, counted without overlap.
size_t CountOccurrences(std::u16string_view text, std::u16string_view marker) {
  size_t count = 0;
  for (size_t at = text.find(marker); at != std::u16string_view::npos;
       at = text.find(marker, at + marker.size())) {
    ++count;
  }
  return count;
}

}  // namespace

void ScanText(std::u16string_view text, std::u16string_view marker, OutputPane& pane,
              KeywordList& keywords) {
  std::u16string heading = u"Scanning for ";
  heading += marker;
  pane.AppendLine(heading);
  if (marker.empty()) return;

  // The count is taken without overlap, but each search below starts one
  // character behind the previous occurrence, so the loop visits the first
  // `count` places where the marker begins. For a marker that cannot overlap
  // itself that is every occurrence once, in text order.
  const size_t count = CountOccurrences(text, marker);
  size_t from = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t at = text.find(marker, from);
    from = at + 1;
    const std::u16string_view window = text.substr(at, kWindowLength);
    const size_t open = window.find(u'"');
    if (open == std::u16string_view::npos) continue;
    const size_t close = window.find(u'"', open + 1);
    if (close == std::u16string_view::npos || close == open + 1) continue;
    const std::u16string_view keyword = window.substr(open + 1, close - open - 1);
    pane.AppendLine(keyword);
    keywords.emplace_back(keyword);
  }
}

}  // namespace qvx
