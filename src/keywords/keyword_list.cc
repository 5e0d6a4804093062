/*
 * Builds the text that reports the keyword limit.
 */
#include "keywords/keyword_list.h"

#include "base/text_codec.h"

namespace qvx {

std::string GroupedDigits(std::size_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so positions further left stay valid: 1000000, 1000,000, 1,000,000.
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ',');
  return digits;
}

std::u16string TooManyKeywordsLine() {
  return u"Too many keywords: only the first " + FromUtf8(GroupedDigits(kMaxKeywords)) +
         u" are listed";
}

}  // namespace qvx
