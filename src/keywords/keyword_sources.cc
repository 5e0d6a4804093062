/*
 * Keeps one constant table from which the name and marker lookups and the list of composed paths
 * are all drawn.
 */
#include "keywords/keyword_sources.h"

#include "keywords/scan_text.h"

namespace qvx {

namespace {

struct SourceRow {
  std::u16string SourceLayout::*file;  // the setting that names the file
  std::string_view marker;
  KeywordCategory category;
  std::string_view category_name;
};

// The rows must stand in the order of KeywordCategory's enumerators, since CategoryName and
// CategoryMarker use the category's value as the index: kCommand is 1 and picks the second row.
// KeywordSources gives the sources in this order too.
constexpr SourceRow kSources[] = {
    {&SourceLayout::main_file, kVersionMarker, KeywordCategory::kVersion, "version"},
    {&SourceLayout::commands_file, kCommandMarker, KeywordCategory::kCommand, "command"},
    {&SourceLayout::functions_file, kFunctionMarker, KeywordCategory::kFunction, "function"},
};

}  // namespace

std::string_view CategoryName(KeywordCategory category) {
  return kSources[static_cast<int>(category)].category_name;
}

std::string_view CategoryMarker(KeywordCategory category) {
  return kSources[static_cast<int>(category)].marker;
}

std::vector<KeywordSource> KeywordSources(const SourceLayout& layout) {
  std::vector<KeywordSource> sources;
  for (const SourceRow& row : kSources) {
    sources.push_back({ComposeSourcePath(layout.base_folder, layout.sub_folder, layout.*row.file),
                       row.category, row.marker});
  }
  return sources;
}

}  // namespace qvx
