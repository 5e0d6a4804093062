#include "keywords/scan_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/text_pane.h"

namespace qvx {
namespace {

struct ScanCase {
  const char* name;
  std::u16string text;
  std::u16string marker;
  KeywordList expected;
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// A window of 60 holds the marker "Param0 ==" (9), a blank, the opening
// quote (11th character), the keyword and the closing quote: a closing quote
// on the 60th character leaves 48 characters for the keyword.
const std::u16string k48(48, u'k');
const std::u16string k49(49, u'k');

const ScanCase kCases[] = {
    {"EmptyText", u"", kCommandMarker, {}},
    {"MarkerAtTheVeryEnd", u"x = 1; Param0 ==", kCommandMarker, {}},
    {"OneQuoteOnly", u"Param0 == \"PRINT", kCommandMarker, {}},
    {"NoQuoteInTheWindow",
     u"Param0 == " + std::u16string(60, u' ') + u"\"LATE\"",
     kCommandMarker,
     {}},
    {"AdjacentQuotesYieldNothingButTheScanGoesOn",
     u"Param0 == \"\") {}\r\nParam0 == \"B\"",
     kCommandMarker,
     {u"B"}},
    {"ClosingQuoteOn60thCharacterIsTaken",
     u"Param0 == \"" + k48 + u"\") {}",
     kCommandMarker,
     {k48}},
    {"ClosingQuoteOn61stCharacterIsNotTaken",
     u"Param0 == \"" + k49 + u"\") {}",
     kCommandMarker,
     {}},
    {"ClosingQuoteIsTheTextsLastCharacter", u"Param0 == \"ab\"", kCommandMarker, {u"ab"}},
    {"OnlyTheFirstQuotedTextCounts", u"Param0 == \"A\" || x == \"B\"", kCommandMarker, {u"A"}},
    {"QuoteBeforeTheMarkerIsNotInTheWindow", u"s = \"x\"; Param0 == \"y\"", kCommandMarker, {u"y"}},
    {"OtherCaseOrSpacingIsNotTheMarker",
     u"param0 == \"a\" PARAM0 == \"b\" Param0== \"c\" Param0  == \"d\" Param0 = = \"e\"",
     kCommandMarker,
     {}},
    {"MarkerInACommentOrAStringIsScanned",
     u"// Param0 == \"Cmt\"\r\ns = \"Param0 == \\\"Str\\\"\";",
     kCommandMarker,
     {u"Cmt", u"Str\\"}},
    {"BackslashDoesNotEscapeAQuote", u"Param0 == \"a\\\"b\"", kCommandMarker, {u"a\\"}},
    {"QuotePairSpanningALineBreak", u"Param0 == \"ab\r\ncd\"", kCommandMarker, {u"ab\r\ncd"}},
    {"KeywordKeepsBlanks", u"FunctionName == \" a b \"", kFunctionMarker, {u" a b "}},
    {"SeveralOccurrencesInTextOrderDuplicatesKept",
     u"if (Param0 == \"PRINT\") {}\r\nif (Param0 == \"GOTO\") {}\r\nif (Param0 == \"PRINT\") {}",
     kCommandMarker,
     {u"PRINT", u"GOTO", u"PRINT"}},
    // The second marker lies inside the first one's window: both find the
    // same quotes.
    {"OccurrenceInsideAnotherOnesWindow",
     u"Param0 == Param0 == \"X\"",
     kCommandMarker,
     {u"X", u"X"}},
    {"VersionEntry",
     u"String BasicVersion = \"QVX Basic 1.0\";",
     kVersionMarker,
     {u"QVX Basic 1.0"}},
    // A marker that overlaps itself: "aaaa" holds two occurrences without
    // overlap (at 1 and 3), so the places visited are 1 and 2, not 3.
    {"SelfOverlappingMarkerVisitsTheFirstCountPlaces", u"aaaa\"k\"", u"aa", {u"k", u"k"}},
    // Only a window that begins at 3 would reach the closing quote on the 62nd
    // character, and 3 is not visited.
    {"SelfOverlappingMarkerSkipsTheThirdPlace",
     u"aaaa\"" + std::u16string(56, u'k') + u"\"",
     u"aa",
     {}},
};

class ScanTextTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTextTest, ListsTheKeywordsInPaneAndList) {
  const ScanCase& c = GetParam();
  TextPane pane;
  KeywordList keywords = {u"earlier"};
  ScanText(c.text, c.marker, pane, keywords);

  KeywordList expected_list = {u"earlier"};
  expected_list.insert(expected_list.end(), c.expected.begin(), c.expected.end());
  EXPECT_EQ(keywords, expected_list);
  std::u16string expected_pane = u"Scanning for " + c.marker;
  for (const std::u16string& keyword : c.expected) expected_pane += u"\r\n" + keyword;
  EXPECT_EQ(pane.Text(), expected_pane);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanTextTest, AppendsBehindWhatThePaneHolds) {
  TextPane pane;
  pane.AppendLine(u"Reading \"Commands.ino\"");
  KeywordList keywords;
  ScanText(u"Param0 == \"LIST\"", kCommandMarker, pane, keywords);
  EXPECT_EQ(pane.Text(), u"Reading \"Commands.ino\"\r\nScanning for Param0 ==\r\nLIST");
}

}  // namespace
}  // namespace qvx
