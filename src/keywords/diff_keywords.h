// What changed in the keyword list between two versions of the sources.
#pragma once

#include <string>
#include <vector>

#include "keywords/collect_keywords.h"

namespace qvx {

struct KeywordChange {
  bool added;  // true: in the new list only; false: in the old list only
  std::u16string keyword;
  KeywordCategory category;
};

// The two lists compared as multisets of (keyword, category): a keyword that
// stands once more in the new list than in the old one is one addition, and
// one that moves to another category is a removal and an addition. Ordered by
// keyword as Sort orders the list (code unit by code unit), then by category
// in reading order (version, command, function).
std::vector<KeywordChange> DiffKeywords(const std::vector<FoundKeyword>& old_keywords,
                                        const std::vector<FoundKeyword>& new_keywords);

}  // namespace qvx
