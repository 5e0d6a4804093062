// Picking the quoted keywords behind a marker out of a source's text.
#pragma once

#include <string_view>

#include "keywords/keyword_list.h"
#include "base/output_pane.h"

namespace qvx {

// The markers that precede a keyword in the three sources.
inline constexpr char16_t kVersionMarker[] = u"BasicVersion =";
inline constexpr char16_t kCommandMarker[] = u"Param0 ==";
inline constexpr char16_t kFunctionMarker[] = u"FunctionName ==";

// Appends "Scanning for " + marker to the pane, then for every occurrence of
// `marker` in `text` takes the first double-quoted, non-empty text within the
// 60 characters that begin at the marker, appending it to the pane and to
// `keywords`. Linear in the length of `text`.
void ScanText(std::u16string_view text, std::u16string_view marker, OutputPane& pane,
              KeywordList& keywords);

}  // namespace qvx
