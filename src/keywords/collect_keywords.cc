#include "keywords/collect_keywords.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "base/text_codec.h"
#include "keywords/read_source_text.h"
#include "keywords/scan_text.h"

namespace qvx {
namespace {

// The line feeds in `text`, sixteen bytes at a time: std::count goes one
// byte at a time, and on a large source the line numbers cost more than the
// search for the keywords.
std::size_t CountLineFeeds(std::string_view text) {
  using Lanes = std::uint8_t __attribute__((vector_size(16)));
  constexpr std::size_t kWidth = sizeof(Lanes);
  const char* at = text.data();
  std::size_t left = text.size();
  std::size_t count = 0;
  Lanes line_feeds;
  std::memset(&line_feeds, '\n', sizeof line_feeds);
  while (left >= kWidth) {
    // Each lane counts up to 255 before the lanes are added up.
    const std::size_t blocks = std::min<std::size_t>(left / kWidth, 255);
    Lanes lanes = {};
    for (std::size_t i = 0; i < blocks; ++i, at += kWidth) {
      Lanes chunk;
      std::memcpy(&chunk, at, kWidth);
      lanes -= reinterpret_cast<Lanes>(chunk == line_feeds);  // a match is all ones, -1
    }
    for (std::size_t lane = 0; lane < kWidth; ++lane) count += lanes[lane];
    left -= blocks * kWidth;
  }
  return count + static_cast<std::size_t>(std::count(at, at + left, '\n'));
}

}  // namespace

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
    line += CountLineFeeds(bytes.substr(counted_to, span.begin - counted_to));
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
