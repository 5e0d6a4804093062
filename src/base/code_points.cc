/*
 * Decodes UTF-16 forwards and backwards by testing neighbouring units for a surrogate pair, and
 * scans text for line breaks.
 */
#include "base/code_points.h"

namespace qvx {

namespace {

char32_t Combined(char16_t high, char16_t low) {
  // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  return 0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) +
         (static_cast<char32_t>(low) - 0xDC00);
}

}  // namespace

char32_t CodePointAt(std::u16string_view text, std::size_t i) {
  if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
    return Combined(text[i], text[i + 1]);
  }
  return text[i];
}

char32_t CodePointBefore(std::u16string_view text, std::size_t i) {
  // At i = 1 nothing stands before text[0], so i >= 2 must be tested ahead of reading text[i - 2].
  if (IsLowSurrogate(text[i - 1]) && i >= 2 && IsHighSurrogate(text[i - 2])) {
    return Combined(text[i - 2], text[i - 1]);
  }
  return text[i - 1];
}

bool HoldsLineBreak(std::u16string_view text) {
  // One comparison for most characters: the breaks are LF, CR, NEL, LS, PS.
  for (const char16_t c : text) {
    if (c > u'\r' && c < 0x85) continue;
    if (c == u'\n' || c == u'\r' || c == 0x85 || c == 0x2028 || c == 0x2029) return true;
  }
  return false;
}

}  // namespace qvx
