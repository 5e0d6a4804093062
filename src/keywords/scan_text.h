// Picking the quoted keywords behind a marker out of a source's bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/output_pane.h"
#include "keywords/keyword_list.h"

namespace qvx {

// The markers that precede a keyword in the three sources.
inline constexpr std::string_view kVersionMarker = "BasicVersion =";
inline constexpr std::string_view kCommandMarker = "Param0 ==";
inline constexpr std::string_view kFunctionMarker = "FunctionName ==";

// Where one keyword lies in a source: byte offsets of the text between its
// quotes.
struct KeywordSpan {
  std::size_t begin;
  std::size_t length;
};

// How many bytes of a source, from a marker's first one on, may hold the
// keyword's two quotes.
inline constexpr std::size_t kKeywordWindow = 60;

// Whether some proper ending of `marker` is also its beginning, so that two
// of its occurrences can overlap.
constexpr bool OverlapsItself(std::string_view marker) {
  for (std::size_t k = 1; k < marker.size(); ++k) {
    if (marker.substr(0, k) == marker.substr(marker.size() - k)) return true;
  }
  return false;
}

// Every keyword behind the ASCII `marker` in `source`, raw Windows-1252 bytes,
// in text order: the occurrences are counted without overlap, and the first
// that many places where the marker begins are visited (for a marker that
// cannot overlap itself, every occurrence once). Each place yields the first
// double-quoted, non-empty text whose quotes both lie within the 60 bytes that
// begin at the marker. No escapes: a backslash is an ordinary byte. Since
// Windows-1252 gives one character per byte and maps ASCII to itself, byte
// offsets are character offsets of the decoded text. Linear in the source's
// length; an empty marker finds nothing. At most `max_keywords` are found:
// the search ends with the last of them.
std::vector<KeywordSpan> FindKeywords(std::string_view source, std::string_view marker,
                                      std::size_t max_keywords = kMaxKeywords);

// FindKeywords for a source taken in pieces, for a marker that cannot overlap
// itself: appends to `spans` (while it holds fewer than `max_keywords`) the
// keywords of the occurrences that begin at `from` or behind it and before
// `stop`, and gives where the search for the next occurrence begins. A piece
// is searched up to kKeywordWindow - 1 bytes short of its end, since an
// occurrence there may have its keyword in the next piece.
std::size_t FindKeywordsBefore(std::string_view source, std::string_view marker, std::size_t from,
                               std::size_t stop, std::size_t max_keywords,
                               std::vector<KeywordSpan>& spans);

// "Scanning for " + `marker`: the line ahead of a source's keywords.
std::u16string ScanningLine(std::string_view marker);

// Appends "Scanning for " + marker to the pane, then every keyword that
// FindKeywords finds, decoded from Windows-1252, to the pane (one line each)
// and to `keywords`, as long as `keywords` holds fewer than kMaxKeywords.
// False when keywords were left out for that limit.
bool ScanText(std::string_view source, std::string_view marker, OutputPane& pane,
              KeywordList& keywords);

}  // namespace qvx
