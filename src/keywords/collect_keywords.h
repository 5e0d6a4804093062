// The keywords of the three sources with where each was found: for front
// ends that show more than the window's list (the command line's list, its
// syntax files and its comparison of two versions).
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/source_path.h"
#include "keywords/keyword_list.h"
#include "keywords/keyword_sources.h"

namespace qvx {

struct FoundKeyword {
  std::u16string keyword;
  KeywordCategory category;
  SourcePath file;   // the source's path, as it was read
  std::size_t line;  // 1 + the line feeds ahead of the keyword's first character

  friend bool operator==(const FoundKeyword&, const FoundKeyword&) = default;
};

// Appends to `found` the keywords in `bytes`, the raw content of one source
// up to its first zero byte, by exactly the rules the refresh uses, in text
// order, each with `file` and its line, as long as `found` holds fewer than
// kMaxKeywords. False when keywords were left out for that limit.
bool CollectKeywords(std::string_view bytes, KeywordCategory category, const SourcePath& file,
                     std::vector<FoundKeyword>& found);

struct CollectedKeywords {
  std::vector<FoundKeyword> keywords;  // in the order the refresh lists them
  std::vector<std::u16string> unread;  // non-empty source paths that could not be read
  std::vector<KeywordSource> read;     // the sources read, in order
  std::size_t sources_read = 0;
  bool too_many = false;  // stopped at kMaxKeywords, as the refresh would
};

// Reads the three sources of `layout` from disk as the refresh does (an
// empty path or a file that can't be read is passed over) and collects
// their keywords, up to kMaxKeywords.
CollectedKeywords CollectKeywords(const SourceLayout& layout);

}  // namespace qvx
