#include "base/text_codec.h"

namespace qvx {

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 for 0x80-0x9F. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 control of the same value,
// as Windows decodes them.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

void AppendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += static_cast<char16_t>(c);
  } else {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
  }
}
}  // namespace

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    AppendUtf8(out, c);
  }
  return out;
}

namespace {

// The length of the well-formed UTF-8 sequence at `i`, or 0 when the bytes
// there do not begin one; `len_tried` gets the bytes that began a well-formed
// sequence before it broke off (the lead byte at least), and `c` the value.
size_t Utf8SequenceAt(std::string_view bytes, size_t i, char32_t& c, size_t& len_tried) {
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  len_tried = 1;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  int extra = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1, c = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2, c = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3, c = b0 & 0x07;
  } else {
    return 0;
  }
  // The second byte's range for this lead byte, from the table of
  // well-formed UTF-8: it turns away overlong forms, surrogates and values
  // past U+10FFFF at the byte where they go wrong.
  unsigned char low = 0x80, high = 0xBF;
  if (b0 == 0xE0) low = 0xA0;
  if (b0 == 0xED) high = 0x9F;
  if (b0 == 0xF0) low = 0x90;
  if (b0 == 0xF4) high = 0x8F;
  size_t j = 1;
  for (; j <= static_cast<size_t>(extra) && i + j < bytes.size(); ++j) {
    const auto b = static_cast<unsigned char>(bytes[i + j]);
    if (j == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) break;
    c = (c << 6) | (b & 0x3F);
  }
  len_tried = j;
  return j == static_cast<size_t>(extra) + 1 ? j : 0;
}

}  // namespace

std::u16string FromUtf8(std::string_view bytes) {
  std::u16string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    size_t tried = 0;
    const size_t length = Utf8SequenceAt(bytes, i, c, tried);
    if (length == 0) {
      // An ill-formed sequence yields one replacement for the bytes that
      // began a well-formed one (the lead byte at least), and decoding
      // resumes at the byte that broke it off: the Unicode Standard's
      // practice.
      out += static_cast<char16_t>(kReplacement);
      i += tried;
      continue;
    }
    AppendUtf16(out, c);
    i += length;
  }
  return out;
}

bool IsWellFormedUtf8(std::string_view bytes) {
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c = 0;
    size_t tried = 0;
    const size_t length = Utf8SequenceAt(bytes, i, c, tried);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::u16string FromUtf16(std::string_view bytes, bool big_endian) {
  std::u16string out;
  out.reserve(bytes.size() / 2 + 1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    out += static_cast<char16_t>(big_endian ? (first << 8 | second) : (second << 8 | first));
  }
  if (bytes.size() % 2 != 0) out += static_cast<char16_t>(kReplacement);
  return out;
}

std::u16string DecodeWindows1252(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    text[i] = (b >= 0x80 && b <= 0x9F) ? kHighControls[b - 0x80] : static_cast<char16_t>(b);
  }
  return text;
}

std::u16string FromLatin1(std::string_view bytes) {
  std::u16string out(bytes.size(), u'\0');
  for (size_t i = 0; i < bytes.size(); ++i) out[i] = static_cast<unsigned char>(bytes[i]);
  return out;
}

}  // namespace qvx
