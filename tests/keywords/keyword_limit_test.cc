// Sources built to hold millions of keywords: the refresh and the command
// line's collection keep the first kMaxKeywords and say that they stopped.
#include <gtest/gtest.h>

#include <string>

#include "base/text_pane.h"
#include "keywords/collect_keywords.h"
#include "keywords/refresh_keywords.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

std::string Repeated(const char* keyword_line, size_t count) {
  std::string text;
  text.reserve(count * 24);
  for (size_t i = 0; i < count; ++i) text += keyword_line;
  return text;
}

std::u16string LastLine(const std::u16string& text) {
  const size_t end = text.rfind(u"\r\n");
  return end == std::u16string::npos ? text : text.substr(end + 2);
}

TEST(KeywordLimit, TheFirstMillionAreKeptAndTheStopIsSaid) {
  const struct {
    const char* name;
    size_t versions, commands, functions;
    bool too_many;
  } cases[] = {
      {"exactly the limit", 1, kMaxKeywords - 2, 1, false},
      {"one past it, in the last source", 1, kMaxKeywords - 2, 2, true},
      {"far past it, in one source", 0, kMaxKeywords + 1000, 5, true},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    dir.Write("QVX4179Basic.ino", Repeated("BasicVersion = \"V\"\n", c.versions));
    dir.Write("Commands.ino", Repeated("Param0 ==\"A\"\n", c.commands));
    dir.Write("Functions_and_var_management.ino", Repeated("FunctionName == \"f\"\n", c.functions));
    Settings settings;
    settings.BaseFolder = dir.Folder();
    settings.SubFolder.clear();

    const CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
    EXPECT_EQ(collected.too_many, c.too_many) << c.name;
    EXPECT_EQ(collected.keywords.size(),
              std::min(kMaxKeywords, c.versions + c.commands + c.functions))
        << c.name;
    // One copy of each source's path, however many keywords name it.
    EXPECT_EQ(&collected.keywords[1].file.str(), &collected.keywords[2].file.str()) << c.name;

    KeywordList keywords;
    TextPane pane;
    RefreshKeywords(SourceLayoutOf(settings), keywords, pane);
    EXPECT_EQ(keywords.size(), collected.keywords.size()) << c.name;
    const std::u16string last = LastLine(pane.Text());
    EXPECT_EQ(last == u"Too many keywords: only the first 1,000,000 are listed", c.too_many)
        << c.name;
    if (!c.too_many) {
      EXPECT_EQ(last, u"f") << c.name;
    }
    // A Download's refresh from the keywords it read stops the same way.
    KeywordList listed_once;
    TextPane read_once;
    RefreshKeywords(SourceLayoutOf(settings), collected, listed_once, read_once);
    EXPECT_TRUE(listed_once == keywords) << c.name;
    EXPECT_TRUE(read_once.Text() == pane.Text()) << c.name;
  }
}

}  // namespace
}  // namespace qvx
