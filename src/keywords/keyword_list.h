// The keywords found by the last refresh, in the order found; sort and
// export reorder it in place. Duplicates stay; an empty text never stands in it.
#pragma once

#include <string>
#include <vector>

namespace qvx {

using KeywordList = std::vector<std::u16string>;

}  // namespace qvx
