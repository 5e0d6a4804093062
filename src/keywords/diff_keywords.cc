/*
 * Sorts a copy of each list, then walks both copies in one merge, so equal entries cancel in pairs
 * and what is left over comes out in order. File and line are dropped, so a keyword that only
 * moved is no change.
 */
#include "keywords/diff_keywords.h"

#include <algorithm>
#include <utility>

namespace qvx {

namespace {

using Entry = std::pair<std::u16string, KeywordCategory>;

std::vector<Entry> SortedEntries(const std::vector<FoundKeyword>& keywords) {
  std::vector<Entry> entries;
  entries.reserve(keywords.size());
  for (const FoundKeyword& found : keywords) entries.emplace_back(found.keyword, found.category);
  // std::u16string compares code unit by code unit, as the keyword sort does.
  std::sort(entries.begin(), entries.end());
  return entries;
}

}  // namespace

std::vector<KeywordChange> DiffKeywords(const std::vector<FoundKeyword>& old_keywords,
                                        const std::vector<FoundKeyword>& new_keywords) {
  const std::vector<Entry> before = SortedEntries(old_keywords);
  const std::vector<Entry> after = SortedEntries(new_keywords);
  std::vector<KeywordChange> changes;
  size_t i = 0;
  size_t j = 0;
  while (i < before.size() || j < after.size()) {
    // The end checks come first because an entry may be read only while its index is in range. Old
    // {A, A} against new {A}: one pair cancels, then the second A is a removal.
    if (j == after.size() || (i < before.size() && before[i] < after[j])) {
      changes.push_back({false, before[i].first, before[i].second});
      ++i;
    } else if (i == before.size() || after[j] < before[i]) {
      changes.push_back({true, after[j].first, after[j].second});
      ++j;
    } else {
      ++i;
      ++j;
    }
  }
  return changes;
}

}  // namespace qvx
