/*
 * Checks FitMessageLines in two ways: a table compares exact output for chosen texts and widths,
 * and a second test takes one long message at several widths and checks properties that hold
 * wherever the breaks fall.
 */
#include "shell/message_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace qvx {
namespace {

TEST(FitMessageLines, BreaksLongLinesAtBlanksThenSlashesThenTheWidth) {
  const struct {
    const char* name;
    std::u16string text;
    // Counted in UTF-16 units, with the two-blank indent included and CR LF left out. At 12, "one
    // two three" needs 13, so the break comes after "two"; "  three four" then fills exactly 12.
    // At 5, the surrogate pair after "abcd" would be cut in half, so that line ends at 4.
    std::size_t width;
    std::u16string fitted;
  } cases[] = {
      {"fits", u"File download failed!", 72, u"File download failed!"},
      {"exactly the width", u"abcdefghij klmnopqrs", 20, u"abcdefghij klmnopqrs"},
      {"at blanks, the rest indented", u"one two three four five six", 12,
       u"one two\r\n  three four\r\n  five six"},
      {"an address after its slashes", u"failed (https://example.com/a/very/long/path/master.zip)",
       30, u"failed\r\n  (https://example.com/a/very/\r\n  long/path/master.zip)"},
      {"no blank or slash: at the width", u"abcdefghijklmnopqrstuvwxyz", 10,
       u"abcdefghij\r\n  klmnopqr\r\n  stuvwxyz"},
      {"each line on its own", u"short\r\nthis line is too long\r\n", 10,
       u"short\r\nthis line\r\n  is too\r\n  long\r\n"},
      {"a character outside the BMP stays whole", u"abcd\U0001F600ef", 5,
       u"abcd\r\n  \U0001F600e\r\n  f"},
      {"empty", u"", 10, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FitMessageLines(c.text, c.width), c.fitted);
  }
}

// Whatever the text, no line comes out longer than the width, and nothing
// but the breaks, their blanks and the indents is added or lost.
TEST(FitMessageLines, NoLineLongerThanTheWidthAndNoCharacterLost) {
  // Holds no CR LF itself, so each one found in the result was put in by the fitting.
  const std::u16string text =
      u"not updated: vim (its file was changed after install wrote it; run install again "
      u"with --force to replace it), helix (/home/someone/.config/helix/runtime/queries/"
      u"qvxbasic/highlights.scm)   and   a_name_with_no_place_to_break_it_anywhere_at_all_x";
  for (std::size_t width : {8u, 20u, 40u, 72u}) {
    SCOPED_TRACE(width);
    const std::u16string fitted = FitMessageLines(text, width);
    std::u16string joined;
    std::size_t start = 0;
    for (;;) {
      const std::size_t end = fitted.find(u"\r\n", start);
      // On the last line `end` is npos; substr clamps the oversized count to what is left.
      std::u16string_view line = std::u16string_view(fitted).substr(start, end - start);
      EXPECT_LE(line.size(), width);
      for (const char16_t c : line) {
        // Blanks are left out on both sides, since a break may replace some and an indent adds
        // others.
        if (c != u' ') joined += c;
      }
      if (end == std::u16string::npos) break;
      start = end + 2;
    }
    std::u16string expected;
    for (const char16_t c : text) {
      if (c != u' ') expected += c;
    }
    EXPECT_EQ(joined, expected);
  }
}

}  // namespace
}  // namespace qvx
