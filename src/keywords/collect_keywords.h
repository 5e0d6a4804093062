// The keywords of the three sources with where each was found: for front
// ends that show more than the window's list (the command line's list, its
// syntax files and its comparison of two versions).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "settings/settings.h"

namespace qvx {

// Which source a keyword came from, in reading order.
enum class KeywordCategory { kVersion, kCommand, kFunction };

// "version", "command", "function".
std::string_view CategoryName(KeywordCategory category);

struct FoundKeyword {
  std::u16string keyword;
  KeywordCategory category;
  std::u16string file;  // the source's path, as it was read
  std::size_t line;     // 1 + the line feeds ahead of the keyword's first character

  friend bool operator==(const FoundKeyword&, const FoundKeyword&) = default;
};

// One of the three sources: its path (BaseFolder + SubFolder + file part, as
// the refresh composes it; empty when all three are empty) and what it holds.
struct KeywordSource {
  std::u16string path;
  KeywordCategory category;
};

// The main, commands and functions source of `settings`, in that order.
std::vector<KeywordSource> KeywordSources(const Settings& settings);

// Appends to `found` the keywords in `bytes`, the raw content of one source
// up to its first zero byte, by exactly the rules the refresh uses, in text
// order, each with `file` and its line.
void CollectKeywords(std::string_view bytes, KeywordCategory category, std::u16string_view file,
                     std::vector<FoundKeyword>& found);

struct CollectedKeywords {
  std::vector<FoundKeyword> keywords;  // in the order the refresh lists them
  std::vector<std::u16string> unread;  // non-empty source paths that could not be read
  std::size_t sources_read = 0;
};

// Reads the three sources of `settings` from disk as the refresh does (an
// empty path or a file that can't be read is passed over) and collects
// their keywords. `settings` itself is not changed.
CollectedKeywords CollectKeywords(const Settings& settings);

}  // namespace qvx
