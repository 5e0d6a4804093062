// The "Refresh" command.
#pragma once

#include <string>

#include "base/output_pane.h"
#include "keywords/keyword_list.h"
#include "settings/settings.h"

namespace qvx {

// The line of a Refresh that read none of the three sources: the folder looked
// in (base folder + sub folder, "/" for every "\", "./" when both are empty)
// and what to do about it.
std::u16string NoSourceFoundLine(const Settings& settings);

// Rebuilds the source paths below the base folder, clears the pane and the
// list, then reads and scans the main, commands and functions sources in that
// order. A source that can't be read is passed over without a word; when not
// one of the three could be read, one line (NoSourceFoundLine) names the
// folder looked in and suggests Download.
// Past kMaxKeywords the refresh stops, and the pane ends with
// kTooManyKeywords.
void RefreshKeywords(Settings& settings, KeywordList& keywords, OutputPane& pane);

}  // namespace qvx
