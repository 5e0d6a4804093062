#include "keywords/collect_keywords.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>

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

// The line of each keyword, for spans that come in text order: the line
// feeds are counted once over the text, across pieces too.
class LineCounter {
 public:
  // The line of `text`'s byte `at`, no place ahead of the last one asked.
  std::size_t LineAt(std::string_view text, std::size_t at) {
    line_ += CountLineFeeds(text.substr(counted_to_, at - counted_to_));
    counted_to_ = at;
    return line_;
  }
  // `text`'s first `dropped` bytes go, and the rest moves to its start.
  void Drop(std::string_view text, std::size_t dropped) {
    if (counted_to_ < dropped) LineAt(text, dropped);
    counted_to_ -= dropped;
  }

 private:
  std::size_t line_ = 1;  // the line of byte counted_to_
  std::size_t counted_to_ = 0;
};

// Appends the keywords of `spans` in `text` to `found` while fewer than
// `room` have been `taken`; false when a keyword was left out for that.
bool Append(std::string_view text, const std::vector<KeywordSpan>& spans, KeywordCategory category,
            const SourcePath& file, std::size_t room, std::size_t& taken, LineCounter& lines,
            std::vector<FoundKeyword>& found) {
  for (const KeywordSpan& span : spans) {
    if (taken == room) return false;
    const std::size_t line = lines.LineAt(text, span.begin);
    found.push_back(
        {DecodeWindows1252(text.substr(span.begin, span.length)), category, file, line});
    ++taken;
  }
  return true;
}

// A source file is searched this many bytes at a time: a piece stays in the
// processor's cache while it is searched and its lines are counted, where a
// whole large file would be brought in from memory for each pass.
constexpr std::size_t kPieceSize = 128 * 1024;

// The markers are searched piece by piece without overlap.
static_assert(!OverlapsItself(kVersionMarker) && !OverlapsItself(kCommandMarker) &&
              !OverlapsItself(kFunctionMarker));

// CollectKeywords over the bytes of the open file `fd` up to its end, its
// first zero byte or its first failed read, read a piece at a time.
bool CollectFileKeywords(int fd, KeywordCategory category, const SourcePath& file,
                         std::vector<FoundKeyword>& found) {
  const std::string_view marker = CategoryMarker(category);
  const std::size_t room = kMaxKeywords - std::min(found.size(), kMaxKeywords);
  std::size_t taken = 0;
  LineCounter lines;
  std::vector<KeywordSpan> spans;
  // The bytes the last piece's search left for the next one, then the piece.
  const auto buffer = std::make_unique_for_overwrite<char[]>(kKeywordWindow + kPieceSize);
  std::size_t size = 0;
  for (bool at_end = false; !at_end;) {
    char* piece = buffer.get() + size;
    const ssize_t n = ::read(fd, piece, kPieceSize);
    if (n < 0 && errno == EINTR) continue;
    std::size_t got = n > 0 ? static_cast<std::size_t>(n) : 0;
    at_end = n <= 0;
    if (const void* zero = std::memchr(piece, 0, got)) {
      got = static_cast<std::size_t>(static_cast<const char*>(zero) - piece);
      at_end = true;
    }
    size += got;
    const std::string_view text(buffer.get(), size);
    // An occurrence that begins less than a window short of the end may
    // have its keyword in the next piece: it is searched with that one.
    const std::size_t stop = at_end ? size : size - std::min(size, kKeywordWindow - 1);
    spans.clear();
    // One more than there is room for tells whether any was left out.
    const std::size_t next = FindKeywordsBefore(text, marker, 0, stop, room - taken + 1, spans);
    if (!Append(text, spans, category, file, room, taken, lines, found)) return false;
    const std::size_t kept = std::max(next, stop);
    lines.Drop(text, kept);
    std::memmove(buffer.get(), buffer.get() + kept, size - kept);
    size -= kept;
  }
  return true;
}

// Room in `found` for as many keywords as the open file `fd` can hold, up to
// the limit: the list then grows in place instead of being copied at each
// doubling, and room that stays unused is never touched, so it costs no memory.
void ReserveFor(int fd, KeywordCategory category, std::vector<FoundKeyword>& found) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || info.st_size <= 0) return;
  const std::size_t most = static_cast<std::size_t>(info.st_size) / CategoryMarker(category).size();
  const std::size_t room = kMaxKeywords - std::min(found.size(), kMaxKeywords);
  found.reserve(found.size() + std::min(most, room));
}

}  // namespace

bool CollectKeywords(std::string_view bytes, KeywordCategory category, const SourcePath& file,
                     std::vector<FoundKeyword>& found) {
  const std::size_t room = kMaxKeywords - std::min(found.size(), kMaxKeywords);
  // One more than there is room for tells whether any was left out.
  const std::vector<KeywordSpan> spans = FindKeywords(bytes, CategoryMarker(category), room + 1);
  std::size_t taken = 0;
  LineCounter lines;
  return Append(bytes, spans, category, file, room, taken, lines, found);
}

CollectedKeywords CollectKeywords(const SourceLayout& layout) {
  CollectedKeywords result;
  for (const KeywordSource& source : KeywordSources(layout)) {
    if (source.path.empty()) continue;
    const UniqueFd file = OpenSourceFile(source.path);
    if (!file.valid()) {
      result.unread.push_back(source.path);
      continue;
    }
    ++result.sources_read;
    result.read.push_back(source);
    ReserveFor(file.get(), source.category, result.keywords);
    if (!CollectFileKeywords(file.get(), source.category, source.path, result.keywords)) {
      result.too_many = true;
      break;
    }
  }
  return result;
}

}  // namespace qvx
