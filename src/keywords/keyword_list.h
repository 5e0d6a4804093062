// The keywords found by the last refresh, in the order found; sort and
// export reorder it in place. Duplicates stay; an empty text never stands in it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qvx {

using KeywordList = std::vector<std::u16string>;

// The most keywords one refresh keeps, over the three sources together: a
// hundred times a real list and more, yet a source built to hold millions
// can't exhaust the memory of the window or the command line.
inline constexpr std::size_t kMaxKeywords = 1'000'000;

// `count` with a comma between groups of three digits ("1,000,000"), the
// way the lines about the limit write it.
std::string GroupedDigits(std::size_t count);

// The pane's last line when a refresh stopped at kMaxKeywords.
std::u16string TooManyKeywordsLine();

}  // namespace qvx
