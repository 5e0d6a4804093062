/*
 * Runs go to definition and hover over keyword sources written to a temporary folder. The fixture
 * writes one file, collects its keywords and builds an index that gives each keyword a path and a
 * line; a SourceFiles then supplies the text at that path. Excerpts are cut from that text
 * starting at the keyword's line, so the index and the file must agree.
 */
#include "cli/lsp/source_files.h"

#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "cli/lsp/definition.h"
#include "cli/lsp/hover.h"
#include "keywords/collect_keywords.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

// Branches with nested blocks, braces in strings and comments, an "else if"
// on a closing brace's line, a branch without braces at the end of its
// function, and one longer than an excerpt.
constexpr char kSource[] =
    "void Dispatch() {\n"                   // 0
    "  if (Param0 == \"PRINT\") {\n"        // 1
    "    if (x) {\n"                        // 2
    "      foo(\"}\");  // }\n"             // 3
    "    }\n"                               // 4
    "    /* {\n"                            // 5
    "    */ bar('}');\n"                    // 6
    "  }\n"                                 // 7
    "  if (Param0 == \"LET\") {\r\n"        // 8
    "    let();\n"                          // 9
    "  } else if (Param0 == \"ELSE\") {\n"  // 10
    "    e();\n"                            // 11
    "  }\n"                                 // 12
    "  if (Param0 == \"GOTO\")\n"           // 13
    "    go();\n"                           // 14
    "}\n"                                   // 15
    "void Other() {\n"                      // 16
    "  if (Param0 == \"RUN\") {\n"          // 17
    "    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n"
    "    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n    x();\n"
    "  }\n"
    "  if (Param0 == \"print\") { return 2; }\n";  // 35

class SourceFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.Write("Commands.ino", kSource).u16string();
    std::vector<FoundKeyword> found;
    // The lines come from the collector, so the index moves with kSource, but the numbers the
    // tests expect do not.
    CollectKeywords(kSource, KeywordCategory::kCommand, path_, found);
    std::vector<IndexedKeyword> keywords;
    for (const FoundKeyword& k : found) {
      keywords.push_back({k.keyword, KeywordKind::kCommand, k.file, k.line});
    }
    index_ = KeywordIndex(keywords, u"v1", false);
  }

  // The lines of the branch of `keyword`, from 0.
  std::vector<std::size_t> Branch(std::u16string_view keyword) {
    const IndexedKeyword* found = index_.Find(keyword);
    EXPECT_NE(found, nullptr);
    const SourceText* source = sources_.Get(path_, index_);
    EXPECT_NE(source, nullptr);
    std::vector<std::size_t> numbers;
    // gtest's ASSERT macros return without a value and can't stand in a function that returns one,
    // so the null checks are made by hand after the EXPECTs.
    if (found == nullptr || source == nullptr) return numbers;
    // The index counts lines from 1 and the source text from 0, hence the 1 taken off. The 15 caps
    // the number of lines, as RUN shows.
    const BranchExcerpt excerpt =
        BranchLines(*source, found->line - 1, found->text, false, 15, 4096);
    for (std::size_t i = 0; i < excerpt.lines.size(); ++i) {
      const std::size_t n = found->line - 1 + i;
      EXPECT_EQ(excerpt.lines[i], source->Line(n, SIZE_MAX)) << n;
      numbers.push_back(n);
    }
    return numbers;
  }

  test::TempDir dir_;
  std::u16string path_;
  KeywordIndex index_;
  SourceFiles sources_;
};

using Lines = std::vector<std::size_t>;

TEST_F(SourceFilesTest, ABranchEndsAtTheNextMarkerOrItsClosingBrace) {
  EXPECT_EQ(Branch(u"PRINT"), (Lines{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(Branch(u"LET"), (Lines{8, 9}));
  EXPECT_EQ(Branch(u"ELSE"), (Lines{10, 11, 12}));
  EXPECT_EQ(Branch(u"GOTO"), (Lines{13, 14}));
  Lines run;
  for (std::size_t n = 17; n < 32; ++n) run.push_back(n);
  EXPECT_EQ(Branch(u"RUN"), run);
}

TEST_F(SourceFilesTest, DefinitionGivesEveryPlaceOfTheWord) {
  const TextDocument document(u"10 print x: goto 10");
  // Character 5 is inside print, which starts at 3. The lower-case word finds both the PRINT and
  // the print marker, each starting at column 17, just behind the opening quote.
  const auto places = DefinitionsAt(index_, sources_, document, {0, 5}, PositionEncoding::kUtf16);
  ASSERT_EQ(places.size(), 2u);
  EXPECT_EQ(places[0].path, ToUtf8(path_));
  EXPECT_EQ(places[0].line, 1u);
  EXPECT_EQ(places[0].start, 17u);
  EXPECT_EQ(places[0].end, 22u);
  EXPECT_EQ(places[1].line, 35u);
  EXPECT_EQ(places[1].start, 17u);
  EXPECT_TRUE(DefinitionsAt(index_, sources_, document, {0, 9}, PositionEncoding::kUtf16).empty());
  const auto goto_places =
      DefinitionsAt(index_, sources_, document, {0, 12}, PositionEncoding::kUtf16);
  ASSERT_EQ(goto_places.size(), 1u);
  EXPECT_EQ(goto_places[0].line, 13u);
}

TEST_F(SourceFilesTest, HoverShowsTheBranchAsCodeOrPlainText) {
  const IndexedKeyword* let = index_.Find(u"LET");
  ASSERT_NE(let, nullptr);
  const std::string markdown = KeywordHover(*let, index_, sources_, TextFormat::kMarkdown);
  EXPECT_NE(markdown.find("\n\n```cpp\n  if (Param0 == \"LET\") {\n    let();\n```"),
            std::string::npos)
      << markdown;
  EXPECT_NE(markdown.find("`LET`"), std::string::npos) << markdown;
  const std::string plain = KeywordHover(*let, index_, sources_, TextFormat::kPlainText);
  EXPECT_EQ(plain.find('`'), std::string::npos) << plain;
  EXPECT_TRUE(plain.ends_with("\n\n  if (Param0 == \"LET\") {\n    let();")) << plain;
}

// A branch longer than an excerpt ends with a line of the mark.
TEST_F(SourceFilesTest, LinesLeftOutAreMarked) {
  const IndexedKeyword* run = index_.Find(u"RUN");
  ASSERT_NE(run, nullptr);
  const std::string plain = KeywordHover(*run, index_, sources_, TextFormat::kPlainText);
  EXPECT_TRUE(plain.ends_with("    x();\n\u2026")) << plain;
  const IndexedKeyword* let = index_.Find(u"LET");
  ASSERT_NE(let, nullptr);
  EXPECT_EQ(KeywordHover(*let, index_, sources_, TextFormat::kPlainText).find("\u2026"),
            std::string::npos);
}

// A branch on one huge line: the hover holds a bounded excerpt of it, cut
// between two characters and marked, in both formats. Its characters are
// three bytes each in UTF-8 ("€" is 0x80 in Windows-1252), so a cut by
// bytes alone would split one.
TEST(SourceFilesHugeLineTest, TheExcerptHasABound) {
  test::TempDir dir;
  std::string source = "   if (Param0 == \"BIG\") { x(\"";
  // One MiB of 0x80 becomes three MiB of UTF-8, far over the bound checked below.
  source.append(1u << 20, '\x80');
  source += "\"); }\n";
  const std::u16string path = dir.Write("Commands.ino", source).u16string();
  const KeywordIndex index({{u"BIG", KeywordKind::kCommand, path, 1}}, u"v1", false);
  SourceFiles sources;
  for (const TextFormat format : {TextFormat::kPlainText, TextFormat::kMarkdown}) {
    const std::string hover = KeywordHover(*index.Find(u"BIG"), index, sources, format);
    // This allows 4096 bytes for the excerpt and less than 200 for what the hover puts around it.
    EXPECT_LT(hover.size(), 4096 + 200);
    EXPECT_NE(hover.find("if (Param0 == \"BIG\") { x(\"\u20ac\u20ac"), std::string::npos);
    // The last character before the mark is whole.
    const std::size_t mark = hover.rfind("\u2026");
    ASSERT_NE(mark, std::string::npos);
    EXPECT_EQ(hover.substr(mark - 3, 3), "\u20ac");
    // Broken UTF-8 would be decoded to replacement characters and come back different, so equality
    // shows that no character was split anywhere.
    EXPECT_EQ(QString::fromUtf8(hover).toUtf8().toStdString(), hover);
    if (format == TextFormat::kMarkdown) {
      EXPECT_TRUE(hover.ends_with("\u2026\n```")) << hover.substr(hover.size() - 20);
    }
  }
  // Go to definition finds the keyword on that line all the same.
  const TextDocument document(u"BIG");
  const auto places = DefinitionsAt(index, sources, document, {0, 1}, PositionEncoding::kUtf16);
  ASSERT_EQ(places.size(), 1u);
  // Three spaces and then 15 characters, the opening quote included, put BIG at column 18.
  EXPECT_EQ(places[0].start, 18u);
  EXPECT_EQ(places[0].end, 21u);
}

// The excerpt follows the file on disk once the list is read again.
TEST_F(SourceFilesTest, HoverFollowsAReRead) {
  const IndexedKeyword* let = index_.Find(u"LET");
  ASSERT_NE(let, nullptr);
  EXPECT_NE(KeywordHover(*let, index_, sources_, TextFormat::kPlainText).find("let();"),
            std::string::npos);
  std::string changed = kSource;
  // The new call is as long as the old one and no line moves, so the index built from the old text
  // still fits.
  changed.replace(changed.find("let();"), 6, "lot();");
  dir_.Write("Commands.ino", changed);
  sources_.Forget();
  EXPECT_NE(KeywordHover(*let, index_, sources_, TextFormat::kPlainText).find("lot();"),
            std::string::npos);
}

}  // namespace
}  // namespace qvx
