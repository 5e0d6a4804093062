// Conversions between the program's UTF-16 text and the UTF-8 bytes that
// files, paths and libraries take.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// Encodes UTF-16 text as UTF-8. A lone surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

// Decodes UTF-8 bytes. Ill-formed bytes become U+FFFD, one for each
// longest piece that begins a well-formed sequence and one for each other
// stray byte (overlong forms, surrogates, values past U+10FFFF and cut-off
// sequences included); the rest of the text is kept.
std::u16string FromUtf8(std::string_view bytes);

// Whether the bytes are well-formed UTF-8 throughout (no overlong forms,
// surrogates, values past U+10FFFF or cut-off sequences).
bool IsWellFormedUtf8(std::string_view bytes);

// Decodes UTF-16 bytes of the given byte order. A lone surrogate stays as it
// is (ToUtf8 turns it into U+FFFD); an odd last byte becomes U+FFFD.
std::u16string FromUtf16(std::string_view bytes, bool big_endian);

// Decodes Windows-1252 bytes, one character per byte. The five bytes the code
// page leaves undefined become the C1 control of the same value.
std::u16string DecodeWindows1252(std::string_view bytes);

// Decodes ISO 8859-1 bytes: each byte is the character with the same code.
std::u16string FromLatin1(std::string_view bytes);

}  // namespace qvx
