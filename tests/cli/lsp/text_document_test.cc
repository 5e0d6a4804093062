#include "cli/lsp/text_document.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

constexpr auto kUtf16 = PositionEncoding::kUtf16;
constexpr auto kUtf8 = PositionEncoding::kUtf8;

TEST(TextDocumentTest, LinesEndAtCrLfLfOrCr) {
  const TextDocument document(u"a\r\nb\rc\nd\r\n");
  ASSERT_EQ(document.line_count(), 5u);
  EXPECT_EQ(document.Line(0), u"a");
  EXPECT_EQ(document.Line(1), u"b");
  EXPECT_EQ(document.Line(2), u"c");
  EXPECT_EQ(document.Line(3), u"d");
  EXPECT_EQ(document.Line(4), u"");
}

// "a", "é" (2 UTF-8 bytes), "𝐀" (a surrogate pair, 4 bytes), "b".
TEST(TextDocumentTest, ColumnsInUtf16UnitsOrUtf8Bytes) {
  const TextDocument document(u"x\na\u00e9\U0001D400b");
  struct Case {
    PositionEncoding encoding;
    std::uint32_t character;
    std::size_t offset;  // in the text
  };
  const Case table[] = {
      {kUtf16, 0, 2}, {kUtf16, 1, 3}, {kUtf16, 2, 4},  {kUtf16, 3, 4},  // inside the pair
      {kUtf16, 4, 6}, {kUtf16, 5, 7}, {kUtf16, 99, 7},                  // past the end
      {kUtf8, 1, 3},  {kUtf8, 2, 3},  {kUtf8, 3, 4},   {kUtf8, 5, 4},   // inside sequences
      {kUtf8, 7, 6},  {kUtf8, 8, 7},  {kUtf8, 99, 7},
  };
  for (const Case& c : table) {
    EXPECT_EQ(document.Offset({1, c.character}, c.encoding), c.offset)
        << (c.encoding == kUtf8 ? "UTF-8 " : "UTF-16 ") << c.character;
  }
  EXPECT_EQ(document.Offset({7, 0}, kUtf16), 7u);  // a line past the last
  const std::u16string_view line = document.Line(1);
  EXPECT_EQ(TextDocument::Column(line, 4, kUtf8), 7u);
  EXPECT_EQ(TextDocument::Column(line, 5, kUtf8), 8u);
  EXPECT_EQ(TextDocument::Column(line, 4, kUtf16), 4u);
}

TEST(TextDocumentTest, ChangesApplyInPlace) {
  TextDocument document(u"PRINT \u00e9\nLET x\nEND");
  // Across a line break, in UTF-8 columns after the "é".
  document.Replace({0, 8}, {1, 3}, kUtf8, u" =");
  EXPECT_EQ(document.text(), u"PRINT \u00e9 = x\nEND");
  ASSERT_EQ(document.line_count(), 2u);
  // A range given end first, and an insertion that adds lines.
  document.Replace({1, 3}, {1, 0}, kUtf16, u"GOTO\r\nSTOP");
  EXPECT_EQ(document.text(), u"PRINT \u00e9 = x\nGOTO\r\nSTOP");
  EXPECT_EQ(document.line_count(), 3u);
  EXPECT_EQ(document.Line(2), u"STOP");
  // Past the end: appended.
  document.Replace({9, 0}, {9, 0}, kUtf16, u"!");
  EXPECT_EQ(document.Line(2), u"STOP!");
}

// Each change agrees with the same change made to the whole text, line
// breaks that join or part across the change's edges included.
TEST(TextDocumentTest, ChangesAgreeWithTheWholeText) {
  struct Case {
    std::u16string text;
    TextPosition from, to;
    std::u16string insert;
  };
  const Case table[] = {
      {u"ab\rcd", {1, 0}, {1, 0}, u"\nX"},   // an LF behind a lone CR
      {u"ab\r\ncd", {1, 0}, {1, 0}, u"\n"},  // a line of its own
      {u"a\rx\nb", {1, 0}, {1, 1}, u""},     // the CR meets the LF
      {u"a\rx\nb", {1, 0}, {1, 1}, u"\r"},   // two lone CRs, then LF
      {u"a\nb\nc\n", {0, 1}, {2, 1}, u""},   // lines go
      {u"a\nb", {1, 1}, {1, 1}, u"\n"},      // a break at the end
      {u"", {0, 0}, {0, 0}, u"x\r\ny\r"},   {u"abc", {0, 1}, {0, 2}, u"\r\n\r\n"},
  };
  for (const Case& c : table) {
    TextDocument document(c.text);
    std::u16string whole = c.text;
    const std::size_t begin = document.Offset(c.from, kUtf16);
    whole.replace(begin, document.Offset(c.to, kUtf16) - begin, c.insert);
    document.Replace(c.from, c.to, kUtf16, c.insert);
    const TextDocument expected(whole);
    EXPECT_EQ(document.text(), whole);
    ASSERT_EQ(document.line_count(), expected.line_count()) << document.line_count();
    for (std::size_t n = 0; n < expected.line_count(); ++n) {
      EXPECT_EQ(document.Line(n), expected.Line(n)) << n;
    }
  }
}

}  // namespace
}  // namespace qvx
