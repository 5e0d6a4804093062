// The "Refresh" command.
#pragma once

#include "base/output_pane.h"
#include "keywords/keyword_list.h"
#include "settings/settings.h"

namespace qvx {

// Rebuilds the source paths below the base folder, clears the pane and the
// list, then reads and scans the main, commands and functions sources in that
// order. A source that can't be read is passed over without a word.
void RefreshKeywords(Settings& settings, KeywordList& keywords, OutputPane& pane);

}  // namespace qvx
