/*
 * Runs DiffKeywords over a table of old and new keyword lists and compares the outcome as text.
 * Found builds the records to compare, and Lines turns the resulting changes into one string, in
 * the order returned, so a wrong order fails as well as a wrong change.
 */
#include "keywords/diff_keywords.h"

#include <gtest/gtest.h>

namespace qvx {
namespace {

constexpr auto kV = KeywordCategory::kVersion;
constexpr auto kC = KeywordCategory::kCommand;
constexpr auto kF = KeywordCategory::kFunction;

std::vector<FoundKeyword> Found(std::vector<std::pair<std::u16string, KeywordCategory>> list) {
  std::vector<FoundKeyword> found;
  size_t line = 1;
  for (auto& [keyword, category] : list) found.push_back({keyword, category, u"f", line++});
  return found;
}

// "+ KEYWORD (category)" / "- KEYWORD (category)" lines, for readable failures.
std::string Lines(const std::vector<KeywordChange>& changes) {
  std::string lines;
  for (const KeywordChange& change : changes) {
    lines += change.added ? "+ " : "- ";
    // Code units from 0x80 up all print as '?', so keywords differing only there would look equal;
    // keep the cases ASCII.
    for (char16_t c : change.keyword) lines += c < 0x80 ? static_cast<char>(c) : '?';
    lines += " (" + std::string(CategoryName(change.category)) + ")\n";
  }
  return lines;
}

struct DiffCase {
  // Becomes part of the gtest test name: letters and digits only, and unique.
  const char* name;
  std::vector<std::pair<std::u16string, KeywordCategory>> old_list, new_list;
  std::string changes;
};

class DiffKeywordsTest : public testing::TestWithParam<DiffCase> {};

TEST_P(DiffKeywordsTest, ListsTheMultisetDifferenceInSortOrder) {
  const DiffCase& c = GetParam();
  EXPECT_EQ(Lines(DiffKeywords(Found(c.old_list), Found(c.new_list))), c.changes);
}

// SortOrderOfCodeUnits mixes additions and removals in one order by first unit: '9' (0x39), 'Q'
// (0x51), 'Z' (0x5A), '_' (0x5F), 'a' (0x61).
INSTANTIATE_TEST_SUITE_P(
    Cases, DiffKeywordsTest,
    testing::Values(
        DiffCase{
            "SameKeywordsInAnotherOrder", {{u"B", kC}, {u"A", kF}}, {{u"A", kF}, {u"B", kC}}, ""},
        DiffCase{"BothEmpty", {}, {}, ""},
        DiffCase{"OneMoreCopyIsOneAddition",
                 {{u"LET", kC}},
                 {{u"LET", kC}, {u"LET", kC}, {u"LET", kC}},
                 "+ LET (command)\n+ LET (command)\n"},
        DiffCase{"OneCopyLessIsOneRemoval",
                 {{u"LET", kC}, {u"LET", kC}},
                 {{u"LET", kC}},
                 "- LET (command)\n"},
        DiffCase{
            "MoveToAnotherCategory", {{u"X", kF}}, {{u"X", kC}}, "+ X (command)\n- X (function)\n"},
        DiffCase{"SortOrderOfCodeUnits",
                 {{u"a", kC}, {u"QVX Basic 1", kV}},
                 {{u"_x", kC}, {u"Z", kC}, {u"9", kF}, {u"ab", kC}, {u"QVX Basic 2", kV}},
                 "+ 9 (function)\n- QVX Basic 1 (version)\n+ QVX Basic 2 (version)\n"
                 "+ Z (command)\n+ _x (command)\n- a (command)\n+ ab (command)\n"}),
    [](const testing::TestParamInfo<DiffCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qvx
