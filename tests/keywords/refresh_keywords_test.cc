#include "keywords/refresh_keywords.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/text_pane.h"
#include "keywords/sort_keywords.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

using test::TempDir;
using test::WorkingDir;

// Each source also holds the other sources' markers, which its own scan must
// pass over.
constexpr char kMain[] =
    "// Param0 == \"NotACommand\"\r\n"
    "String BasicVersion = \"QVX Basic 2.1\";\r\n";
constexpr char kCommands[] =
    "if (Param0 == \"PRINT\") {\r\n"
    "} else if (Param0 == \"goto\") {\r\n"
    "} // FunctionName == \"NotAFunction\"\r\n";
constexpr char kFunctions[] =
    "if (FunctionName == \"abs\") return 1;\r\n"
    "if (FunctionName == \"ABS\") return 2;\r\n";

constexpr char16_t kMainLines[] =
    u"Reading \"QVX4179Basic.ino\"\r\n"
    u"Scanning for BasicVersion =\r\n"
    u"QVX Basic 2.1";
constexpr char16_t kCommandLines[] =
    u"Reading \"Commands.ino\"\r\n"
    u"Scanning for Param0 ==\r\n"
    u"PRINT\r\n"
    u"goto";
constexpr char16_t kFunctionLines[] =
    u"Reading \"Functions_and_var_management.ino\"\r\n"
    u"Scanning for FunctionName ==\r\n"
    u"abs\r\n"
    u"ABS";

// Writes the three sources into `folder` below `dir`.
void WriteSources(const TempDir& dir, const std::filesystem::path& folder) {
  dir.Write(folder / "QVX4179Basic.ino", kMain);
  dir.Write(folder / "Commands.ino", kCommands);
  dir.Write(folder / "Functions_and_var_management.ino", kFunctions);
}

std::u16string Lines(std::initializer_list<std::u16string_view> groups) {
  std::u16string text;
  for (std::u16string_view group : groups) {
    if (!text.empty()) text += u"\r\n";
    text += group;
  }
  return text;
}

class RefreshKeywordsTest : public ::testing::Test {
 protected:
  RefreshKeywordsTest() {
    settings.BaseFolder = dir.Folder();
    // Stored paths may hold a folder of their own; only the file part stays.
    settings.MainSource = u"C:\\old\\QVX4179Basic.ino";
    pane.SetText(u"Welcome!");
    keywords = {u"stale"};
  }

  // What the window's Refresh does: the record's source paths become full
  // paths, and the keywords are read from the layout they give. A Download
  // refreshes from the keywords it has read once: every case here must leave
  // the same pane and list that way too.
  void Refresh() {
    RecomposePaths(settings);
    const SourceLayout layout = SourceLayoutOf(settings);
    TextPane read_once;
    read_once.SetText(u"Welcome!");
    KeywordList listed_once{u"stale"};
    RefreshKeywords(layout, CollectKeywords(layout), listed_once, read_once);
    RefreshKeywords(layout, keywords, pane);
    EXPECT_EQ(read_once.Text(), pane.Text());
    EXPECT_EQ(listed_once, keywords);
  }

  TempDir dir;
  Settings settings;  // the default sub folder, with its backslashes
  TextPane pane;
  KeywordList keywords;
};

TEST_F(RefreshKeywordsTest, ListsTheThreeSourcesInOrder) {
  WriteSources(dir, "Basic-master/QVX4179Basic");
  Refresh();

  EXPECT_EQ(pane.Text(), Lines({kMainLines, kCommandLines, kFunctionLines}));
  EXPECT_EQ(keywords, (KeywordList{u"QVX Basic 2.1", u"PRINT", u"goto", u"abs", u"ABS"}));
  const std::u16string folder = dir.Folder() + u"Basic-master\\QVX4179Basic\\";
  EXPECT_EQ(settings.MainSource, folder + u"QVX4179Basic.ino");
  EXPECT_EQ(settings.CommandsSource, folder + u"Commands.ino");
  EXPECT_EQ(settings.FunctionsSource, folder + u"Functions_and_var_management.ino");
}

TEST_F(RefreshKeywordsTest, ARefreshAfterASortRestoresTheOrderFound) {
  WriteSources(dir, "Basic-master/QVX4179Basic");
  Refresh();
  const std::u16string first_pane = pane.Text();
  const KeywordList first_list = keywords;

  TextClipboard clipboard;
  SortKeywords(keywords, pane, clipboard);
  ASSERT_NE(keywords, first_list);
  Refresh();
  EXPECT_EQ(pane.Text(), first_pane);
  EXPECT_EQ(keywords, first_list);
}

TEST_F(RefreshKeywordsTest, PassesOverASourceThatCannotBeRead) {
  WriteSources(dir, "Basic-master/QVX4179Basic");
  std::filesystem::remove(dir.path() / "Basic-master/QVX4179Basic/Commands.ino");
  Refresh();
  EXPECT_EQ(pane.Text(), Lines({kMainLines, kFunctionLines}));
  EXPECT_EQ(keywords, (KeywordList{u"QVX Basic 2.1", u"abs", u"ABS"}));

  // A folder in the main source's place is passed over the same way.
  std::filesystem::remove(dir.path() / "Basic-master/QVX4179Basic/QVX4179Basic.ino");
  std::filesystem::create_directory(dir.path() / "Basic-master/QVX4179Basic/QVX4179Basic.ino");
  Refresh();
  EXPECT_EQ(pane.Text(), kFunctionLines);
  EXPECT_EQ(keywords, (KeywordList{u"abs", u"ABS"}));
}

TEST_F(RefreshKeywordsTest, NoSourceSaysWhereItLookedAndSuggestsDownload) {
  Refresh();
  EXPECT_EQ(pane.Text(), u"No source found in \"" + dir.Folder() +
                             u"Basic-master/QVX4179Basic/\". Press Download to fetch the sources.");
  EXPECT_TRUE(keywords.empty());

  // A relative folder is named below the working directory it was looked for
  // in (the launcher's settings may hold one); both folders empty name the
  // working directory itself.
  WorkingDir inside(dir.path());
  const std::u16string here = std::filesystem::canonical(dir.path()).u16string() + u'/';
  const struct {
    std::u16string base, sub, shown;
  } cases[] = {
      {u"", u"", here},
      {u"sources\\", u"Basic-master\\QVX4179Basic\\", here + u"sources/Basic-master/QVX4179Basic/"},
      {u"./", u"x/", here + u"x/"},
      {u"", u"Basic-master/", here + u"Basic-master/"},
  };
  for (const auto& c : cases) {
    settings.BaseFolder = c.base;
    settings.SubFolder = c.sub;
    Refresh();
    EXPECT_EQ(pane.Text(),
              u"No source found in \"" + c.shown + u"\". Press Download to fetch the sources.");
  }
}

TEST_F(RefreshKeywordsTest, AnEmptySourceGivesItsTwoLinesOnly) {
  WriteSources(dir, "Basic-master/QVX4179Basic");
  dir.Write("Basic-master/QVX4179Basic/Commands.ino", "");
  Refresh();
  EXPECT_EQ(pane.Text(), Lines({kMainLines, u"Reading \"Commands.ino\"\r\nScanning for Param0 ==",
                                kFunctionLines}));
}

TEST_F(RefreshKeywordsTest, AnEmptySubFolderReadsTheBaseFolder) {
  WriteSources(dir, "");
  settings.SubFolder = u"";
  Refresh();
  EXPECT_EQ(pane.Text(), Lines({kMainLines, kCommandLines, kFunctionLines}));
  EXPECT_EQ(settings.CommandsSource, dir.Folder() + u"Commands.ino");
}

TEST_F(RefreshKeywordsTest, AnEmptyBaseFolderResolvesAgainstTheWorkingDirectory) {
  WriteSources(dir, "Basic-master/QVX4179Basic");
  settings.BaseFolder = u"";
  WorkingDir inside(dir.path());
  Refresh();
  EXPECT_EQ(pane.Text(), Lines({kMainLines, kCommandLines, kFunctionLines}));
  EXPECT_EQ(settings.MainSource, u"Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
}

TEST_F(RefreshKeywordsTest, AnEmptyPathIsPassedOver) {
  // Base folder, sub folder and file part all empty: the main path is empty
  // and never opened, while the bare commands file name is.
  WriteSources(dir, "");
  settings.BaseFolder = u"";
  settings.SubFolder = u"";
  settings.MainSource = u"";
  settings.FunctionsSource = u"C:\\gone\\";
  WorkingDir inside(dir.path());
  Refresh();
  EXPECT_EQ(settings.MainSource, u"");
  EXPECT_EQ(settings.FunctionsSource, u"");
  EXPECT_EQ(pane.Text(), kCommandLines);
  EXPECT_EQ(keywords, (KeywordList{u"PRINT", u"goto"}));
}

}  // namespace
}  // namespace qvx
