#include "keywords/scan_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "base/text_pane.h"

namespace qvx {
namespace {

struct ScanCase {
  const char* name;
  std::string text;
  std::string_view marker;
  std::vector<std::string> expected;  // ASCII
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const ScanCase& c, std::ostream* out) { *out << c.name; }

// A window of 60 holds the marker "Param0 ==" (9), a blank, the opening
// quote (11th character), the keyword and the closing quote: a closing quote
// on the 60th character leaves 48 characters for the keyword.
const std::string k48(48, 'k');
const std::string k49(49, 'k');

const ScanCase kCases[] = {
    {"EmptyText", "", kCommandMarker, {}},
    {"MarkerAtTheVeryEnd", "x = 1; Param0 ==", kCommandMarker, {}},
    {"OneQuoteOnly", "Param0 == \"PRINT", kCommandMarker, {}},
    {"NoQuoteInTheWindow", "Param0 == " + std::string(60, ' ') + "\"LATE\"", kCommandMarker, {}},
    {"AdjacentQuotesYieldNothingButTheScanGoesOn",
     "Param0 == \"\") {}\r\nParam0 == \"B\"",
     kCommandMarker,
     {"B"}},
    {"ClosingQuoteOn60thCharacterIsTaken", "Param0 == \"" + k48 + "\") {}", kCommandMarker, {k48}},
    {"ClosingQuoteOn61stCharacterIsNotTaken", "Param0 == \"" + k49 + "\") {}", kCommandMarker, {}},
    {"ClosingQuoteIsTheTextsLastCharacter", "Param0 == \"ab\"", kCommandMarker, {"ab"}},
    {"OnlyTheFirstQuotedTextCounts", "Param0 == \"A\" || x == \"B\"", kCommandMarker, {"A"}},
    {"QuoteBeforeTheMarkerIsNotInTheWindow", "s = \"x\"; Param0 == \"y\"", kCommandMarker, {"y"}},
    {"OtherCaseOrSpacingIsNotTheMarker",
     "param0 == \"a\" PARAM0 == \"b\" Param0== \"c\" Param0  == \"d\" Param0 = = \"e\"",
     kCommandMarker,
     {}},
    {"MarkerInACommentOrAStringIsScanned",
     "// Param0 == \"Cmt\"\r\ns = \"Param0 == \\\"Str\\\"\";",
     kCommandMarker,
     {"Cmt", "Str\\"}},
    {"BackslashDoesNotEscapeAQuote", "Param0 == \"a\\\"b\"", kCommandMarker, {"a\\"}},
    {"QuotePairSpanningALineBreak", "Param0 == \"ab\r\ncd\"", kCommandMarker, {"ab\r\ncd"}},
    {"KeywordKeepsBlanks", "FunctionName == \" a b \"", kFunctionMarker, {" a b "}},
    {"SeveralOccurrencesInTextOrderDuplicatesKept",
     "if (Param0 == \"PRINT\") {}\r\nif (Param0 == \"GOTO\") {}\r\nif (Param0 == \"PRINT\") {}",
     kCommandMarker,
     {"PRINT", "GOTO", "PRINT"}},
    // The second marker lies inside the first one's window: both find the
    // same quotes.
    {"OccurrenceInsideAnotherOnesWindow", "Param0 == Param0 == \"X\"", kCommandMarker, {"X", "X"}},
    {"VersionEntry", "String BasicVersion = \"QVX Basic 1.0\";", kVersionMarker, {"QVX Basic 1.0"}},
    // A marker that overlaps itself: "aaaa" holds two occurrences without
    // overlap (at 1 and 3), so the places visited are 1 and 2, not 3.
    {"SelfOverlappingMarkerVisitsTheFirstCountPlaces", "aaaa\"k\"", "aa", {"k", "k"}},
    // Only a window that begins at 3 would reach the closing quote on the 62nd
    // character, and 3 is not visited.
    {"SelfOverlappingMarkerSkipsTheThirdPlace", "aaaa\"" + std::string(56, 'k') + "\"", "aa", {}},
};

class ScanTextTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTextTest, ListsTheKeywordsInPaneAndList) {
  const ScanCase& c = GetParam();
  TextPane pane;
  KeywordList keywords = {u"earlier"};
  ScanText(c.text, c.marker, pane, keywords);

  KeywordList expected_list = {u"earlier"};
  std::u16string expected_pane = u"Scanning for " + FromLatin1(c.marker);
  for (const std::string& keyword : c.expected) {
    expected_list.push_back(FromLatin1(keyword));
    expected_pane += u"\r\n" + FromLatin1(keyword);
  }
  EXPECT_EQ(keywords, expected_list);
  EXPECT_EQ(pane.Text(), expected_pane);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTextTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanTextTest, AppendsBehindWhatThePaneHolds) {
  TextPane pane;
  pane.AppendLine(u"Reading \"Commands.ino\"");
  KeywordList keywords;
  ScanText("Param0 == \"LIST\"", kCommandMarker, pane, keywords);
  EXPECT_EQ(pane.Text(), u"Reading \"Commands.ino\"\r\nScanning for Param0 ==\r\nLIST");
}

// Every byte is one character: a keyword of 48 bytes outside ASCII still
// closes on the 60th character, and it reaches the pane and the list decoded
// as Windows-1252.
TEST(ScanTextTest, KeywordsOutsideAsciiAreDecodedAndCountedByByte) {
  const std::string high = "\x80\x93\xE9\x81" + std::string(44, '\xFF');
  const std::u16string decoded = u"\u20AC\u201C\u00E9\u0081" + std::u16string(44, u'\u00FF');
  TextPane pane;
  KeywordList keywords;
  ScanText("Param0 == \"" + high + "\" Param0 == \"" + high + "x\"", kCommandMarker, pane,
           keywords);
  EXPECT_EQ(keywords, KeywordList{decoded});
  EXPECT_EQ(pane.Text(), u"Scanning for Param0 ==\r\n" + decoded);
}

}  // namespace
}  // namespace qvx
