#include "cli/lsp/keyword_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text_codec.h"

namespace qvx {
namespace {

IndexedKeyword Command(std::u16string text, std::size_t line = 1) {
  return {std::move(text), KeywordKind::kCommand, u"Commands.ino", line};
}
IndexedKeyword Function(std::u16string text, std::size_t line = 1) {
  return {std::move(text), KeywordKind::kFunction, u"Functions.ino", line};
}

const std::vector<IndexedKeyword> kList = {
    Command(u"PRINT", 10), Command(u"end"),        Function(u"end if"), Function(u"LEN$"),
    Function(u"dht.hum"),  Command(u"a\\b"),       Command(u"3d"),      Function(u"PRINT", 40),
    Command(u"print"),     Command(u"two\nlines"), Command(u"Ünter"),
};

// The keywords of `line` as "text@begin", in order.
std::string Found(const KeywordIndex& index, std::u16string_view line) {
  std::string found;
  for (const KeywordMatch& match : index.FindInLine(line)) {
    if (!found.empty()) found += ' ';
    found += ToUtf8(line.substr(match.begin, match.length)) + '@' + std::to_string(match.begin);
  }
  return found;
}

TEST(KeywordIndexTest, WholeWordsOnlyAndTheLongestWins) {
  const KeywordIndex index(kList, u"", /*case_sensitive=*/false);
  const std::pair<std::u16string, std::string> table[] = {
      {u"PRINT x", "PRINT@0"},
      {u"LEN$(a) dht.hum", "LEN$@0 dht.hum@8"},
      // A word character on either side hides the keyword.
      {u"PRINTX XPRINT PRINT_1 PRINT$ dht.x .PRINT PRINT.", ""},
      {u"end if", "end if@0"},
      {u"end  if end", "end@0 end@8"},
      {u"(print),Print;", "print@1 Print@8"},
      {u"a\\b 3d x3d", "a\\b@0 3d@4"},
      // Letters, marks and digits of any script are word characters; other
      // characters, an emoji beyond U+FFFF among them, are edges.
      {u"\u00e9PRINT PRINT\u0301 \u0663PRINT", ""},
      {u"\U0001D400PRINT", ""},
      {u"\U0001F600PRINT\U0001F600", "PRINT@2"},
      {u"\u00fcnter \u00dcNTER", "\u00fcnter@0 \u00dcNTER@6"},
      {u"two lines", ""},
      {u"", ""},
  };
  for (const auto& [line, expected] : table) {
    EXPECT_EQ(Found(index, line), expected) << ToUtf8(line);
  }
}

TEST(KeywordIndexTest, CaseSensitiveMatchesCaseAndKeepsBothSpellings) {
  const KeywordIndex index(kList, u"", /*case_sensitive=*/true);
  EXPECT_EQ(Found(index, u"PRINT print Print END end"), "PRINT@0 print@6 end@22");
  bool more = true;
  EXPECT_EQ(index.Complete(u"Pr", 10, &more).size(), 0u);
  EXPECT_EQ(index.Complete(u"pr", 10, &more).size(), 1u);
}

TEST(KeywordIndexTest, EachKeywordOnceWithWhereItIsDefined) {
  const KeywordIndex index(kList, u"QVX Basic 4179 v1.3", /*case_sensitive=*/false);
  EXPECT_EQ(index.version(), u"QVX Basic 4179 v1.3");
  // PRINT as a command first, so its function twin goes, while "print",
  // spelt otherwise, stays; the keyword with a line break goes too.
  EXPECT_EQ(index.size(), 9u);
  bool more = true;
  const auto print = index.Complete(u"pR", 10, &more);
  ASSERT_EQ(print.size(), 2u);
  EXPECT_FALSE(more);
  EXPECT_EQ(print[0]->text, u"PRINT");
  EXPECT_EQ(print[0]->kind, KeywordKind::kCommand);
  EXPECT_EQ(print[0]->file, u"Commands.ino");
  EXPECT_EQ(print[0]->line, 10u);
  EXPECT_EQ(print[1]->text, u"print");
  // Every place of the word, whatever its spelling or kind, in source order.
  const auto places = index.Places(*print[1]);
  ASSERT_EQ(places.size(), 3u);
  EXPECT_EQ(places[0].line, 10u);
  EXPECT_EQ(places[1].file, u"Functions.ino");
  EXPECT_EQ(places[1].line, 40u);
  EXPECT_EQ(places[2].line, 1u);
  EXPECT_EQ(index.Places(*index.Find(u"LEN$")).size(), 1u);
  // The spelling asked for, where there is one.
  EXPECT_EQ(index.Find(u"print")->text, u"print");
  EXPECT_EQ(index.Find(u"Print")->text, u"PRINT");
  EXPECT_EQ(Found(index, u"print PRINT"), "print@0 PRINT@6");
  EXPECT_EQ(index.FindInLine(u"print PRINT Print")[0].keyword->text, u"print");
  EXPECT_EQ(index.FindInLine(u"print PRINT Print")[1].keyword->text, u"PRINT");
  EXPECT_EQ(index.FindInLine(u"print PRINT Print")[2].keyword->text, u"PRINT");
  EXPECT_TRUE(index.Complete(u"two", 10, &more).empty());
}

TEST(KeywordIndexTest, FindTakesTheWholeKeywordOnlyAndKeepsTheSharedPath) {
  const SourcePath shared(u"/src/Commands.ino");
  const KeywordIndex index(
      {{u"PRINT", KeywordKind::kCommand, shared, 1}, {u"LEN$", KeywordKind::kFunction, shared, 2}},
      u"", /*case_sensitive=*/false);
  const IndexedKeyword* print = index.Find(u"print");
  ASSERT_NE(print, nullptr);
  EXPECT_EQ(print->text, u"PRINT");
  const IndexedKeyword* len = index.Find(u"len$");
  ASSERT_NE(len, nullptr);
  // One copy of the path, however many keywords name it.
  EXPECT_EQ(&print->file.str(), &len->file.str());
  EXPECT_EQ(&print->file.str(), &shared.str());
  for (const char16_t* missing : {u"PRIN", u"PRINTS", u"", u"LEN"}) {
    EXPECT_EQ(index.Find(missing), nullptr) << std::u16string_view(missing).size();
  }
  const KeywordIndex exact({{u"PRINT", KeywordKind::kCommand, shared, 1}}, u"", true);
  EXPECT_EQ(exact.Find(u"print"), nullptr);
  EXPECT_NE(exact.Find(u"PRINT"), nullptr);
}

TEST(KeywordIndexTest, CompletionTakesPrefixesWithDollarAndDotAndStopsAtTheLimit) {
  const KeywordIndex index(kList, u"", /*case_sensitive=*/false);
  bool more = true;
  const auto len = index.Complete(u"len", 10, &more);
  ASSERT_EQ(len.size(), 1u);
  EXPECT_EQ(len[0]->text, u"LEN$");
  EXPECT_EQ(index.Complete(u"LEN$", 10, &more).size(), 1u);
  EXPECT_EQ(index.Complete(u"DHT.", 10, &more).size(), 1u);
  EXPECT_TRUE(index.Complete(u"LEN$$", 10, &more).empty());
  // "end" and "end if", in that order.
  const auto end = index.Complete(u"e", 10, &more);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_EQ(end[0]->text, u"end");
  EXPECT_EQ(end[1]->text, u"end if");
  // An empty prefix offers everything, up to the limit.
  EXPECT_EQ(index.Complete(u"", 3, &more).size(), 3u);
  EXPECT_TRUE(more);
  EXPECT_EQ(index.Complete(u"", 9, &more).size(), 9u);
  EXPECT_FALSE(more);
}

// Completion before the list is sorted (the server's first answer) gives
// what it gives after: the same keywords in the same order, the same cut.
TEST(KeywordIndexTest, CompletionBeforeSortingAnswersAsAfter) {
  std::vector<IndexedKeyword> list = kList;
  for (const char16_t* more :
       {u"Print", u"PRINTER", u"pr𝐀", u"PR𝐀x", u"", u"p", u"ÜNTER", u"print", u"LEN$", u"len$$"}) {
    list.push_back(Function(more, list.size()));
  }
  const auto texts = [](const std::vector<const IndexedKeyword*>& found, bool more) {
    std::vector<std::string> texts;
    for (const IndexedKeyword* k : found)
      texts.push_back(ToUtf8(k->text) + ":" + std::to_string(k->line));
    if (more) texts.push_back("(more)");
    return texts;
  };
  for (const bool case_sensitive : {false, true}) {
    for (const char16_t* prefix :
         {u"", u"p", u"PR", u"print", u"pr𝐀", u"ün", u"len$", u"x", u"two"}) {
      for (const std::size_t limit : {std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        const KeywordIndex unsorted(list, u"", case_sensitive);
        const KeywordIndex sorted(list, u"", case_sensitive);
        sorted.Sort();
        bool more_unsorted = false;
        bool more_sorted = false;
        const auto before = unsorted.Complete(prefix, limit, &more_unsorted);
        EXPECT_FALSE(unsorted.sorted());
        const auto after = sorted.Complete(prefix, limit, &more_sorted);
        EXPECT_EQ(texts(before, more_unsorted), texts(after, more_sorted))
            << ToUtf8(prefix) << " " << limit << " " << case_sensitive;
      }
    }
  }
}

TEST(KeywordIndexTest, AnEmptyListFindsNothing) {
  const KeywordIndex index;
  bool more = true;
  EXPECT_TRUE(index.Complete(u"p", 10, &more).empty());
  EXPECT_FALSE(more);
  EXPECT_TRUE(index.FindInLine(u"PRINT").empty());
  EXPECT_TRUE(index.version().empty());
}

}  // namespace
}  // namespace qvx
