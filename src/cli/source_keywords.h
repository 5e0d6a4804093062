// The keywords a command of qvxkeywords-cli works on: read from the sources
// below a base folder, or straight out of a ZIP archive.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "keywords/collect_keywords.h"
#include "settings/settings.h"

namespace qvx {

// The keywords of the three sources below the base folder of `settings`, as
// the window's Refresh reads them. A source that can't be read is a warning
// (none when `quiet`); nullopt, after saying so, when not one of them could
// be read.
std::optional<std::vector<FoundKeyword>> TreeKeywords(const Settings& settings, bool quiet);

// The keywords of the sources inside the ZIP archive at `archive`, at the
// places below the base folder where unpacking would put them; an archive
// with another top folder than the sub folder names (another branch or
// tag) is read below its own. nullopt, after saying so, when the archive
// can't be read or holds none of the sources.
std::optional<std::vector<FoundKeyword>> ArchiveKeywords(const Settings& settings,
                                                         std::u16string_view archive, bool quiet);

}  // namespace qvx
