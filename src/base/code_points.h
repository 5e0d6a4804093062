// Reading UTF-16 text by code point, and the line breaks a keyword may not
// hold. Shared by every place that walks keyword text, so a surrogate pair
// and a line break mean the same everywhere.
#pragma once

#include <cstddef>
#include <string_view>

namespace qvx {

inline bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point that begins at `i` (i < text.size()), and the one that ends
// right before `i` (i > 0): a surrogate pair read whole, a lone surrogate as
// itself.
char32_t CodePointAt(std::u16string_view text, std::size_t i);
char32_t CodePointBefore(std::u16string_view text, std::size_t i);

// True when `text` holds CR, LF, NEL, LINE SEPARATOR or PARAGRAPH SEPARATOR.
bool HoldsLineBreak(std::u16string_view text);

}  // namespace qvx
