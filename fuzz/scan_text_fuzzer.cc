// The scanner: every keyword is non-empty, holds no double quote, and lies
// with both its quotes inside the 60-byte window of a marker occurrence whose
// first double quote opens it; keywords come in text order and never
// outnumber the markers (counted without overlap). ScanText lists exactly those keywords.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "fuzz_check.h"
#include "keywords/keyword_list.h"
#include "keywords/scan_text.h"

namespace {
constexpr std::size_t kWindow = 60;

std::size_t CountWithoutOverlap(std::string_view text, std::string_view marker) {
  std::size_t count = 0;
  for (std::size_t at = text.find(marker); at != std::string_view::npos;
       at = text.find(marker, at + marker.size())) {
    ++count;
  }
  return count;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  constexpr std::string_view kMarkers[] = {qvx::kVersionMarker, qvx::kCommandMarker,
                                           qvx::kFunctionMarker};
  const std::string_view marker = kMarkers[data[0] % 3];
  const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::vector<qvx::KeywordSpan> spans = qvx::FindKeywords(source, marker);
  FUZZ_CHECK(spans.size() <= CountWithoutOverlap(source, marker));
  // In text order; two occurrences may share a keyword ("Param0 == Param0 ==
  // \"A\"" gives A twice), so spans may repeat.
  std::size_t previous_begin = 0;
  for (const qvx::KeywordSpan& span : spans) {
    FUZZ_CHECK(span.length > 0);
    FUZZ_CHECK(span.begin >= 1 && span.begin + span.length < source.size());
    FUZZ_CHECK(span.begin >= previous_begin);
    previous_begin = span.begin;
    const std::size_t open = span.begin - 1;
    const std::size_t close = span.begin + span.length;
    FUZZ_CHECK(source[open] == '"' && source[close] == '"');
    FUZZ_CHECK(source.substr(span.begin, span.length).find('"') == std::string_view::npos);
    // The nearest marker ahead of the opening quote: its window holds both
    // quotes, and no other quote stands between it and the opening one.
    FUZZ_CHECK(open >= marker.size());
    const std::size_t at = source.rfind(marker, open - marker.size());
    FUZZ_CHECK(at != std::string_view::npos);
    FUZZ_CHECK(close < at + kWindow);
    FUZZ_CHECK(source.substr(at, open - at).find('"') == std::string_view::npos);
  }

  qvx::TextPane pane;
  qvx::KeywordList keywords;
  qvx::ScanText(source, marker, pane, keywords);
  FUZZ_CHECK(keywords.size() == spans.size());
  for (std::size_t i = 0; i < spans.size() && i < keywords.size(); ++i) {
    FUZZ_CHECK(keywords[i] ==
               qvx::DecodeWindows1252(source.substr(spans[i].begin, spans[i].length)));
  }
  return 0;
}
