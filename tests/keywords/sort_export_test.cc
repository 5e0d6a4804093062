/*
 * Checks the two commands that rewrite keyword list, pane and clipboard together: one lists the
 * sorted keywords a line each, the other packs them into lines measured against a width of 80.
 * Table rows run as separate tests and start from a pane that holds a greeting, so text left
 * standing would fail the comparison. The last test runs the commands in turn on one shared list,
 * pane and clipboard, where each must rebuild its text from the list, whatever the other has left
 * in the pane.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "base/text_pane.h"
#include "keywords/export_keywords.h"
#include "keywords/sort_keywords.h"

namespace qvx {
namespace {

struct SortCase {
  const char* name;
  KeywordList input;
  KeywordList sorted;
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

// The expected orders follow the UTF-16 unit values: '9' is 0x39, 'A' 0x41, '_' 0x5F and 'a' 0x61,
// so the underscore falls between capitals and small letters.
const SortCase kSortCases[] = {
    {"Empty", {}, {}},
    {"DigitsUpperUnderscoreLower",
     {u"a", u"Z", u"_x", u"9", u"A", u"aa", u"a"},
     {u"9", u"A", u"Z", u"_x", u"a", u"a", u"aa"}},
    {"PrefixBeforeItsExtensions", {u"PRINTER", u"PRINT", u"PRIN"}, {u"PRIN", u"PRINT", u"PRINTER"}},
    // By code unit, not by code point: the surrogate pair of U+1F600 (D83D)
    // sorts before U+FF21.
    {"CodeUnitsBeyondAscii",
     {u"\uFF21", u"\U0001F600", u"\u20AC", u"\u00E9", u"z"},
     {u"z", u"\u00E9", u"\u20AC", u"\U0001F600", u"\uFF21"}},
};

class SortKeywordsTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortKeywordsTest, ListsOneKeywordPerLineAndCopiesThePane) {
  const SortCase& c = GetParam();
  KeywordList keywords = c.input;
  TextPane pane;
  pane.SetText(u"Welcome!");
  TextClipboard clipboard;
  SortKeywords(keywords, pane, clipboard);

  EXPECT_EQ(keywords, c.sorted);
  std::u16string expected;
  for (const std::u16string& keyword : c.sorted) {
    // The address, not the text, tells the first element, so a later duplicate of it would still
    // get its break. Breaks stand only between keywords: an empty list expects empty text.
    if (&keyword != &c.sorted.front()) expected += u"\r\n";
    expected += keyword;
  }
  EXPECT_EQ(pane.Text(), expected);
  EXPECT_EQ(clipboard.Content(), expected);
  // The count shows that even an empty list is copied, which the empty content alone could not
  // tell from no copy at all.
  EXPECT_EQ(clipboard.CopyCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SortKeywordsTest, ::testing::ValuesIn(kSortCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ExportCase {
  const char* name;
  KeywordList input;
  // The whole text expected: a blank follows each keyword and a break each line, the last one too,
  // so an empty list still gives one break.
  std::u16string packed;
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const ExportCase& c, std::ostream* out) { *out << c.name; }

// Seven keywords of nine characters: with their blanks a line of 70.
const KeywordList kSeventy = {u"a1aaaaaaa", u"a2aaaaaaa", u"a3aaaaaaa", u"a4aaaaaaa",
                              u"a5aaaaaaa", u"a6aaaaaaa", u"a7aaaaaaa"};
const std::u16string kSeventyLine =
    u"a1aaaaaaa a2aaaaaaa a3aaaaaaa a4aaaaaaa a5aaaaaaa a6aaaaaaa a7aaaaaaa ";

// Takes the list by value, so the shared kSeventy stays unchanged for the next row that extends
// it.
KeywordList With(KeywordList list, std::initializer_list<std::u16string> more) {
  list.insert(list.end(), more);
  return list;
}

// The two sides of the width on an empty line: 0 + 80 still fits, while 81 does not, so the empty
// line is closed first and the text begins with a bare break.
const std::u16string k80(80, u'x');
const std::u16string k81(81, u'x');

// Inputs are packed in sorted order, which decides where the version entry lands: 'Q' comes before
// small letters but after the 'A' of ABS, so it begins a line in one row and not in the other.
const ExportCase kExportCases[] = {
    {"Empty", {}, u"\r\n"},
    {"OneKeyword", {u"PRINT"}, u"PRINT \r\n"},
    {"DuplicatesKept", {u"b", u"a", u"b"}, u"a b b \r\n"},
    // 70 + 10 = 80 is not above the width: the line ends up 81 long with its
    // blank, and the next keyword, however short, starts a new line.
    {"SeventyTakesTen", With(kSeventy, {u"b123456789", u"c"}),
     kSeventyLine + u"b123456789 \r\nc \r\n"},
    {"SeventyRefusesEleven", With(kSeventy, {u"b1234567890"}),
     kSeventyLine + u"\r\nb1234567890 \r\n"},
    {"FirstKeywordOfEighty", {k80, u"y"}, k80 + u" \r\ny \r\n"},
    {"FirstKeywordLongerThanEighty", {k81, u"y"}, u"\r\n" + k81 + u" \r\ny \r\n"},
    {"VersionEntrySortingFirstStandsAlone",
     {u"print", u"QVX Basic 1.0", u"goto", u"abs"},
     u"QVX Basic 1.0 \r\nabs goto print \r\n"},
    // Only a line that begins with the prefix is closed by it.
    {"VersionEntryBehindAnotherKeyword",
     {u"print", u"QVX Basic 1.0", u"ABS"},
     u"ABS QVX Basic 1.0 print \r\n"},
    {"BarePrefixStandsAlone", {u"a", u"QVX Basic"}, u"QVX Basic \r\na \r\n"},
    {"PrefixIsCaseSensitive", {u"a", u"QVX basic 1"}, u"QVX basic 1 a \r\n"},
    {"ShorterThanThePrefix", {u"a", u"QVX Basi"}, u"QVX Basi a \r\n"},
};

class ExportKeywordsTest : public ::testing::TestWithParam<ExportCase> {};

TEST_P(ExportKeywordsTest, PacksTheSortedListIntoPaneAndClipboard) {
  const ExportCase& c = GetParam();
  KeywordList keywords = c.input;
  TextPane pane;
  pane.SetText(u"Welcome!");
  TextClipboard clipboard;
  ExportKeywords(keywords, pane, clipboard);

  // The export must leave the caller's own list sorted, not just a copy, so the list is compared
  // with the input under the same default string order.
  KeywordList sorted = c.input;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(keywords, sorted);
  EXPECT_EQ(pane.Text(), c.packed);
  EXPECT_EQ(clipboard.Content(), c.packed);
  EXPECT_EQ(clipboard.CopyCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportKeywordsTest, ::testing::ValuesIn(kExportCases),
                         [](const auto& info) { return std::string(info.param.name); });

// PRINT sorts before the version entry, which therefore does not begin the line, and all four
// keywords share it. The second export starts from a list already sorted and must give the same
// text as the first.
TEST(SortExportTest, EachCommandAfterTheOtherRebuildsThePaneFromTheSameOrder) {
  KeywordList keywords = {u"goto", u"QVX Basic 1.0", u"PRINT", u"abs"};
  const KeywordList sorted = {u"PRINT", u"QVX Basic 1.0", u"abs", u"goto"};
  const std::u16string packed = u"PRINT QVX Basic 1.0 abs goto \r\n";
  const std::u16string listed = u"PRINT\r\nQVX Basic 1.0\r\nabs\r\ngoto";
  TextPane pane;
  TextClipboard clipboard;

  ExportKeywords(keywords, pane, clipboard);
  EXPECT_EQ(pane.Text(), packed);
  SortKeywords(keywords, pane, clipboard);
  EXPECT_EQ(keywords, sorted);
  EXPECT_EQ(pane.Text(), listed);
  EXPECT_EQ(clipboard.Content(), listed);
  ExportKeywords(keywords, pane, clipboard);
  EXPECT_EQ(keywords, sorted);
  EXPECT_EQ(pane.Text(), packed);
  EXPECT_EQ(clipboard.Content(), packed);
}

}  // namespace
}  // namespace qvx
