// The "Refresh" command.
#pragma once

#include <string>

#include "base/output_pane.h"
#include "keywords/collect_keywords.h"
#include "keywords/keyword_list.h"
#include "settings/source_layout.h"

namespace qvx {

// The line of a Refresh that read none of the three sources: the folder looked
// in (base folder + sub folder, "/" for every "\", made absolute below the
// working directory when it is relative) and what to do about it.
std::u16string NoSourceFoundLine(const SourceLayout& layout);

// Clears the pane and the list, then reads and scans the main, commands and
// functions sources below the base folder (KeywordSources) in that order. A
// source that can't be read is passed over without a word; when not one of
// the three could be read, one line (NoSourceFoundLine) names the folder
// looked in and suggests Download. Past kMaxKeywords the refresh stops, and
// the pane ends with TooManyKeywordsLine(). The window keeps the full source
// paths in its settings record by RecomposePaths, which this leaves to it.
void RefreshKeywords(const SourceLayout& layout, KeywordList& keywords, OutputPane& pane);

// The same refresh of keywords already read (CollectKeywords of `layout`),
// so that a Download reads the sources once: the pane and the list end as
// the refresh above would leave them.
void RefreshKeywords(const SourceLayout& layout, const CollectedKeywords& collected,
                     KeywordList& keywords, OutputPane& pane);

}  // namespace qvx
