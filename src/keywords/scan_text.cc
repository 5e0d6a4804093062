#include "keywords/scan_text.h"

#include <algorithm>
#include <string>

#include "base/text_codec.h"

namespace qvx {

namespace {

constexpr std::size_t kNotFound = std::string_view::npos;

// The first place at or behind `from` where `marker` begins. The search
// jumps between the places of the marker's first byte with memchr, then
// compares the rest: linear in the source's length for a short marker.
std::size_t Find(std::string_view source, std::string_view marker, std::size_t from) {
  return source.find(marker, from);
}

// The keyword in the window that begins at `at`, if there is one.
void TakeKeyword(std::string_view source, std::size_t at, std::vector<KeywordSpan>& spans,
                 std::size_t max_keywords) {
  if (spans.size() >= max_keywords) return;
  const std::string_view window = source.substr(at, kKeywordWindow);
  const std::size_t open = window.find('"');
  if (open == kNotFound) return;
  const std::size_t close = window.find('"', open + 1);
  if (close == kNotFound || close == open + 1) return;
  spans.push_back({at + open + 1, close - open - 1});
}

}  // namespace

std::vector<KeywordSpan> FindKeywords(std::string_view source, std::string_view marker,
                                      std::size_t max_keywords) {
  std::vector<KeywordSpan> spans;
  if (marker.empty()) return spans;
  if (!OverlapsItself(marker)) {
    // No occurrence can begin inside another, so the places visited are
    // exactly the occurrences: one pass.
    FindKeywordsBefore(source, marker, 0, source.size(), max_keywords, spans);
    return spans;
  }
  // The count is taken without overlap, but each search starts one byte
  // behind the previous place, so overlapping places are visited too, up to
  // the count.
  std::size_t count = 0;
  for (std::size_t at = Find(source, marker, 0); at != kNotFound;
       at = Find(source, marker, at + marker.size())) {
    ++count;
  }
  std::size_t from = 0;
  for (std::size_t i = 0; i < count && spans.size() < max_keywords; ++i) {
    const std::size_t at = Find(source, marker, from);
    from = at + 1;
    TakeKeyword(source, at, spans, max_keywords);
  }
  return spans;
}

std::size_t FindKeywordsBefore(std::string_view source, std::string_view marker, std::size_t from,
                               std::size_t stop, std::size_t max_keywords,
                               std::vector<KeywordSpan>& spans) {
  if (marker.empty()) return from;
  for (std::size_t at = Find(source, marker, from);
       at != kNotFound && at < stop && spans.size() < max_keywords;
       at = Find(source, marker, from)) {
    TakeKeyword(source, at, spans, max_keywords);
    from = at + marker.size();
  }
  return from;
}

std::u16string ScanningLine(std::string_view marker) {
  return u"Scanning for " + DecodeWindows1252(marker);
}

bool ScanText(std::string_view source, std::string_view marker, OutputPane& pane,
              KeywordList& keywords) {
  pane.AppendLine(ScanningLine(marker));
  const std::size_t room = kMaxKeywords - std::min(keywords.size(), kMaxKeywords);
  // One more than there is room for tells whether any was left out.
  const std::vector<KeywordSpan> spans = FindKeywords(source, marker, room + 1);
  for (std::size_t i = 0; i < spans.size() && i < room; ++i) {
    std::u16string keyword = DecodeWindows1252(source.substr(spans[i].begin, spans[i].length));
    pane.AppendLine(keyword);
    keywords.push_back(std::move(keyword));
  }
  return spans.size() <= room;
}

}  // namespace qvx
