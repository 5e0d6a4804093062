#include "base/text_codec.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace qvx {
namespace {

using namespace std::string_literals;

// Shows UTF-16 text as code units, so a failure names what differs.
std::string Units(std::u16string_view text) {
  std::string shown;
  for (const char16_t unit : text) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(unit));
    shown += hex;
  }
  return shown;
}

constexpr char16_t kBad = u'\uFFFD';

struct Utf8Case {
  const char* what;
  std::string bytes;
  std::u16string text;
};

// Well-formed UTF-8 at the edges of each length, worked out from the
// encoding's bit patterns.
TEST(FromUtf8, WellFormedSequences) {
  const Utf8Case cases[] = {
      {"empty", "", u""},
      {"ASCII with a zero byte", "a\0b"s, u"a\0b"s},
      {"smallest two-byte", "\xC2\x80", u"\u0080"},
      {"e acute", "caf\xC3\xA9", u"caf\u00E9"},
      {"largest two-byte", "\xDF\xBF", u"\u07FF"},
      {"smallest three-byte", "\xE0\xA0\x80", u"\u0800"},
      {"euro sign", "\xE2\x82\xAC", u"\u20AC"},
      {"below the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"above the surrogates", "\xEE\x80\x80", u"\uE000"},
      {"largest three-byte", "\xEF\xBF\xBF", u"\uFFFF"},
      {"byte-order mark kept", "\xEF\xBB\xBFx", u"\uFEFFx"},
      {"smallest four-byte", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"emoji", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Units(FromUtf8(c.bytes)), Units(c.text)) << c.what;
}

// Ill-formed input: one U+FFFD for each longest piece that begins a
// well-formed sequence and for each other stray byte, as the Unicode
// Standard recommends and the WHATWG Encoding Standard requires. The text
// around a bad piece is kept.
TEST(FromUtf8, IllFormedSequences) {
  const std::u16string bad2(2, kBad), bad3(3, kBad), bad4(4, kBad);
  const Utf8Case cases[] = {
      {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
      {"two stray continuations", "\xBF\x80", bad2},
      {"continuation after a complete character", "\xC3\xA9\xA9", u"\u00E9\uFFFD"},
      {"FE and FF", "\xFE\xFF", bad2},
      // Overlong forms: C0 and C1 never lead; E0 and F0 need a higher second byte.
      {"overlong NUL", "\xC0\x80", bad2},
      {"overlong U+007F", "\xC1\xBF", bad2},
      {"overlong three-byte NUL", "\xE0\x80\x80", bad3},
      {"overlong U+07FF", "\xE0\x9F\xBF", bad3},
      {"overlong four-byte NUL", "\xF0\x80\x80\x80", bad4},
      {"overlong U+FFFF", "\xF0\x8F\xBF\xBF", bad4},
      // Surrogates are no characters, alone or as a pair.
      {"U+D800", "\xED\xA0\x80", bad3},
      {"U+DFFF", "\xED\xBF\xBF", bad3},
      {"surrogate pair as two sequences", "\xED\xA0\x80\xED\xB0\x80", std::u16string(6, kBad)},
      // Past U+10FFFF.
      {"U+110000", "\xF4\x90\x80\x80", bad4},
      {"F5 lead", "\xF5\x80\x80\x80", bad4},
      {"F7 lead", "\xF7\xBF\xBF\xBF", bad4},
      {"five-byte form", "\xF8\x88\x80\x80\x80", std::u16string(5, kBad)},
      {"six-byte form", "\xFC\x84\x80\x80\x80\x80", std::u16string(6, kBad)},
      // Cut off, at the end or by a byte that doesn't continue the sequence.
      {"two-byte at the end", "a\xC3", u"a\uFFFD"},
      {"three-byte at the end", "\xE2\x82", u"\uFFFD"},
      {"four-byte at the end", "\xF0\x9F\x98", u"\uFFFD"},
      {"E0 prefix at the end", "\xE0\xA0", u"\uFFFD"},
      {"F4 prefix at the end", "\xF4\x8F\xBF", u"\uFFFD"},
      {"cut by ASCII", "\xC3z", u"\uFFFDz"},
      {"three-byte cut by ASCII", "\xE2\x82z", u"\uFFFDz"},
      {"four-byte cut by ASCII",
       "\xF0\x9F"
       "z",
       u"\uFFFDz"},
      {"cut by a new sequence", "\xE2\x82\xC3\xA9", u"\uFFFD\u00E9"},
      {"lead byte after lead byte", "\xC3\xC3\xA9", u"\uFFFD\u00E9"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Units(FromUtf8(c.bytes)), Units(c.text)) << c.what;
}

TEST(ToUtf8, EncodesAndReplacesLoneSurrogates) {
  const Utf8Case cases[] = {
      {"empty", "", u""},
      {"ASCII with a zero unit", "a\0b"s, u"a\0b"s},
      {"U+0080", "\xC2\x80", u"\u0080"},
      {"U+07FF", "\xDF\xBF", u"\u07FF"},
      {"U+0800", "\xE0\xA0\x80", u"\u0800"},
      {"U+FFFF", "\xEF\xBF\xBF", u"\uFFFF"},
      {"pair for U+10000", "\xF0\x90\x80\x80", u"\xD800\xDC00"},
      {"pair for U+1F600", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"pair for U+10FFFF", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
      {"lone high surrogate",
       "a\xEF\xBF\xBD"
       "b",
       u"a\xD800"
       u"b"},
      {"high surrogate at the end", "a\xEF\xBF\xBD", u"a\xDBFF"},
      {"lone low surrogate", "\xEF\xBF\xBD", u"\xDC00"},
      {"low before high", "\xEF\xBF\xBD\xEF\xBF\xBD", u"\xDC00\xD800"},
      {"high, high, low", "\xEF\xBF\xBD\xF0\x90\x80\x80", u"\xD800\xD800\xDC00"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(ToUtf8(c.text), c.bytes) << c.what;
}

// Every scalar value survives the way there and back.
TEST(Utf8, EveryScalarValueRoundTrips) {
  std::u16string all;
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (c < 0x10000) {
      all += static_cast<char16_t>(c);
    } else {
      all += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      all += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  const std::string bytes = ToUtf8(all);
  // 128 one-byte, 1920 two-byte, 61440 three-byte (surrogates left out) and
  // 1048576 four-byte values.
  EXPECT_EQ(bytes.size(), 128u + 2 * 1920u + 3 * 61440u + 4 * 1048576u);
  EXPECT_TRUE(FromUtf8(bytes) == all);
}

// The Windows-1252 code chart: 0x80-0x9F hold the typographic characters
// below, the five bytes the code page leaves undefined stand for the C1
// control of the same value, and every other byte is the character with its
// own code.
TEST(DecodeWindows1252, TheWholeCodePage) {
  const char16_t high[32] = {
      u'€',    u'\x81', u'‚', u'ƒ', u'„', u'…',    u'†', u'‡',     // 80-87
      u'ˆ',    u'‰',    u'Š', u'‹', u'Œ', u'\x8D', u'Ž', u'\x8F',  // 88-8F
      u'\x90', u'‘',    u'’', u'“', u'”', u'•',    u'–', u'—',     // 90-97
      u'˜',    u'™',    u'š', u'›', u'œ', u'\x9D', u'ž', u'Ÿ',     // 98-9F
  };
  std::string bytes;
  std::u16string expected;
  for (int b = 0; b < 256; ++b) {
    bytes += static_cast<char>(b);
    expected += (b >= 0x80 && b <= 0x9F) ? high[b - 0x80] : static_cast<char16_t>(b);
  }
  const std::u16string text = DecodeWindows1252(bytes);
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(+text[b], +expected[b]) << "byte " << std::hex << b;
  EXPECT_EQ(DecodeWindows1252(""), u"");
}

TEST(FromLatin1, EveryByteIsItsOwnCharacter) {
  std::string bytes;
  for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  const std::u16string text = FromLatin1(bytes);
  ASSERT_EQ(text.size(), 256u);
  for (int b = 0; b < 256; ++b) EXPECT_EQ(+text[b], b) << "byte " << std::hex << b;
}

}  // namespace
}  // namespace qvx
