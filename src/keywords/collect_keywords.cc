#include "keywords/collect_keywords.h"

#include <algorithm>

#include "base/text_codec.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {

bool CollectKeywords(std::string_view bytes, KeywordCategory category, const SourcePath& file,
                     std::vector<FoundKeyword>& found) {
  const std::size_t room = kMaxKeywords - std::min(found.size(), kMaxKeywords);
  // One more than there is room for tells whether any was left out.
  const std::vector<KeywordSpan> spans = FindKeywords(bytes, CategoryMarker(category), room + 1);
  // The spans come in text order, so the line feeds are counted once over
  // the whole text.
  std::size_t counted_to = 0;
  std::size_t line = 1;
  for (std::size_t i = 0; i < spans.size() && i < room; ++i) {
    const KeywordSpan& span = spans[i];
    line += static_cast<std::size_t>(
        std::count(bytes.begin() + static_cast<std::ptrdiff_t>(counted_to),
                   bytes.begin() + static_cast<std::ptrdiff_t>(span.begin), '\n'));
    counted_to = span.begin;
    found.push_back(
        {DecodeWindows1252(bytes.substr(span.begin, span.length)), category, file, line});
  }
  return spans.size() <= room;
}

CollectedKeywords CollectKeywords(const SourceLayout& layout) {
  CollectedKeywords result;
  for (const KeywordSource& source : KeywordSources(layout)) {
    if (source.path.empty()) continue;
    const auto bytes = ReadSourceBytes(source.path);
    if (!bytes) {
      result.unread.push_back(source.path);
      continue;
    }
    ++result.sources_read;
    if (!CollectKeywords(*bytes, source.category, source.path, result.keywords)) {
      result.too_many = true;
      break;
    }
  }
  return result;
}

}  // namespace qvx
