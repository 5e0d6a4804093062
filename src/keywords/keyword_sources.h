// The three interpreter sources in the order their keywords are listed: for
// each, the setting that names its file, the marker that precedes a keyword
// in it and the category of what it holds. Refresh and every command of the
// command line read through this one table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "settings/source_layout.h"

namespace qvx {

// Which source a keyword came from, in reading order.
enum class KeywordCategory { kVersion, kCommand, kFunction };

// "version", "command", "function".
std::string_view CategoryName(KeywordCategory category);

// The marker that precedes a keyword of `category` in its source.
std::string_view CategoryMarker(KeywordCategory category);

// One of the three sources: its full path (ComposeSourcePath; empty when
// base folder, sub folder and file name are all empty), what it holds and
// the marker that precedes each keyword in it.
struct KeywordSource {
  std::u16string path;
  KeywordCategory category;
  std::string_view marker;
};

// The main, commands and functions source of `layout`, in that order.
std::vector<KeywordSource> KeywordSources(const SourceLayout& layout);

}  // namespace qvx
