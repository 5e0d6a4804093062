// The keywords a command of qvxkeywords-cli works on: read from the sources
// below a base folder, or straight out of a ZIP archive.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keywords/collect_keywords.h"
#include "settings/settings.h"

namespace qvx {

// The keywords a command works on, and the sources it could not read.
struct SourceKeywords {
  std::vector<FoundKeyword> keywords;
  std::vector<std::u16string> unread;  // paths; inside an archive "ARCHIVE:NAME"
};

// The keywords of the three sources below the base folder of `settings`, as
// the window's Refresh reads them. nullopt, with one line in `err`, when not
// one of them could be read or they hold more than kMaxKeywords.
std::optional<SourceKeywords> TreeKeywords(const Settings& settings, std::string* err);

// The keywords of the sources inside the ZIP archive at `archive`, at the
// places below the base folder where unpacking would put them; an archive
// with another top folder than the sub folder names (another branch or
// tag) is read below its own. nullopt, with one line in `err`, when the
// archive can't be read, holds none of the sources or too many keywords.
std::optional<SourceKeywords> ArchiveKeywords(const Settings& settings, std::u16string_view archive,
                                              std::string* err);

// What a command shows of `found`: a warning for each source that could not
// be read (none when `quiet`), or `err` when there is nothing; the keywords,
// or nullopt after that line.
std::optional<std::vector<FoundKeyword>> ShownKeywords(std::optional<SourceKeywords> found,
                                                       const std::string& err, bool quiet);

}  // namespace qvx
