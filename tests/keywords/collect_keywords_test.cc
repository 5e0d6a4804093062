#include "keywords/collect_keywords.h"

#include <gtest/gtest.h>

#include "base/text_pane.h"
#include "keywords/refresh_keywords.h"
#include "support/temp_dir.h"

namespace qvx {

std::ostream& operator<<(std::ostream& out, const FoundKeyword& found) {
  std::string keyword;
  for (char16_t c : found.keyword) keyword += c < 0x80 ? static_cast<char>(c) : '?';
  return out << "{" << keyword << ", " << CategoryName(found.category) << ", line " << found.line
             << "}";
}

namespace {

using test::TempDir;

TEST(CollectKeywords, LineIsOnePlusTheLineFeedsAheadOfTheKeyword) {
  // CR alone ends no line; a keyword that spans a line break counts from
  // its first character; the marker may stand lines above its keyword.
  const std::string text =
      "first\r\n"
      "Param0 == \"A\"\r\r\n"
      "\n"
      "Param0 == \"two\nlines\" Param0 == \"B\"\n"
      "Param0 ==\n\n\"C\"";
  std::vector<FoundKeyword> found;
  CollectKeywords(text, KeywordCategory::kCommand, u"f.ino", found);
  const auto command = [](std::u16string keyword, size_t line) {
    return FoundKeyword{std::move(keyword), KeywordCategory::kCommand, u"f.ino", line};
  };
  EXPECT_EQ(found, (std::vector<FoundKeyword>{command(u"A", 2), command(u"two\nlines", 4),
                                              command(u"B", 5), command(u"C", 8)}));
}

// Long stretches between keywords: runs of line feeds longer than a
// counter of one byte per lane holds, lengths that are no multiple of the
// counting width, and keywords at odd offsets.
TEST(CollectKeywords, LinesAreCountedOverLongStretches) {
  struct Case {
    std::size_t feeds;   // line feeds ahead of the keyword
    std::size_t filler;  // other bytes between each two of them
    std::size_t lead;    // bytes ahead of the first line feed
  };
  for (const Case& c :
       {Case{0, 0, 3}, Case{15, 0, 1}, Case{16, 0, 0}, Case{4080, 0, 0}, Case{4081, 0, 7},
        Case{100000, 0, 5}, Case{70000, 3, 0}, Case{9999, 17, 11}}) {
    std::string text(c.lead, 'x');
    for (std::size_t i = 0; i < c.feeds; ++i) {
      text += '\n';
      text.append(c.filler, '\r');
    }
    text += "Param0 == \"K\"\nParam0 == \"L\"";
    std::vector<FoundKeyword> found;
    CollectKeywords(text, KeywordCategory::kCommand, u"f.ino", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].line, c.feeds + 1) << c.feeds << " feeds, " << c.filler << " between";
    EXPECT_EQ(found[1].line, c.feeds + 2) << c.feeds << " feeds, " << c.filler << " between";
  }
}

// A source file is read in pieces of 128 KiB. Markers, quotes and line
// feeds on every side of the pieces' borders, and a zero byte in a later
// piece, give what the whole bytes give.
TEST(CollectKeywords, FileReadInPiecesGivesWhatItsWholeBytesGive) {
  constexpr std::size_t kPiece = 128 * 1024;
  const std::string entry = "\nParam0 == \"K\" Param0 ==\"\" x \"L\"";
  for (std::size_t lead = 0; lead < 80; lead += 3) {
    for (const bool zero : {false, true}) {
      std::string text(7, '\n');
      for (const std::size_t border : {kPiece, 2 * kPiece, 3 * kPiece}) {
        // Ends of entries lie from 80 bytes ahead of the border to it.
        const std::size_t begin = border - 80 + lead - entry.size();
        text.resize(begin, 'y');
        if (zero && border == 3 * kPiece) text += '\0';
        text += entry;
        text += "Param0 == \"" + std::to_string(border) + "\"\n";
      }
      text += "Param0 == \"last\"";
      TempDir dir;
      dir.Write("Commands.ino", text);
      Settings settings;
      settings.BaseFolder = dir.Folder();
      settings.SubFolder.clear();
      const CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));

      std::vector<FoundKeyword> whole;
      CollectKeywords(std::string_view(text).substr(0, text.find('\0')), KeywordCategory::kCommand,
                      dir.Folder() + u"Commands.ino", whole);
      ASSERT_EQ(whole.size(), zero ? 4u : 7u);
      EXPECT_EQ(collected.keywords, whole) << "lead " << lead << (zero ? ", zero byte" : "");
    }
  }
}

TEST(CollectKeywords, DecodesWindows1252AndAppendsBehindWhatIsThere) {
  std::vector<FoundKeyword> found = {{u"old", KeywordCategory::kVersion, u"m", 1}};
  CollectKeywords("FunctionName == \"caf\xE9\x80\"", KeywordCategory::kFunction, u"g", found);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1], (FoundKeyword{u"caf\u00e9\u20ac", KeywordCategory::kFunction, u"g", 1}));
}

// The keywords and their order are the window's list for the same tree; a
// source that can't be read is named and passed over.
TEST(CollectKeywords, SameListAsTheRefreshAndTheUnreadSourceNamed) {
  TempDir dir;
  dir.Write("sub/m.ino", "BasicVersion = \"QVX Basic 1\" Param0 == \"NOT\"");
  dir.Write("sub/f.ino", "FunctionName == \"ABS\"\nFunctionName == \"\"\nFunctionName == \"abs\"");
  Settings settings;
  settings.BaseFolder = dir.Folder();
  settings.SubFolder = u"sub\\";
  settings.MainSource = u"C:\\elsewhere\\m.ino";
  settings.CommandsSource = u"c.ino";
  settings.FunctionsSource = u"f.ino";
  const Settings before = settings;

  const CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  EXPECT_EQ(settings.MainSource, before.MainSource) << "the settings stay as they were";
  const std::u16string sub = dir.Folder() + u"sub\\";
  EXPECT_EQ(collected.keywords, (std::vector<FoundKeyword>{
                                    {u"QVX Basic 1", KeywordCategory::kVersion, sub + u"m.ino", 1},
                                    {u"ABS", KeywordCategory::kFunction, sub + u"f.ino", 1},
                                    {u"abs", KeywordCategory::kFunction, sub + u"f.ino", 3}}));
  EXPECT_EQ(collected.unread, std::vector<std::u16string>{sub + u"c.ino"});
  EXPECT_EQ(collected.sources_read, 2u);

  KeywordList window_list;
  TextPane pane;
  RefreshKeywords(SourceLayoutOf(settings), window_list, pane);
  KeywordList collected_list;
  for (const FoundKeyword& found : collected.keywords) collected_list.push_back(found.keyword);
  EXPECT_EQ(collected_list, window_list);
}

TEST(CollectKeywords, EmptyPathsAreNotCountedAsUnread) {
  Settings settings;
  settings.SubFolder.clear();
  settings.MainSource = settings.CommandsSource = settings.FunctionsSource = u"";
  const CollectedKeywords collected = CollectKeywords(SourceLayoutOf(settings));
  EXPECT_TRUE(collected.keywords.empty());
  EXPECT_TRUE(collected.unread.empty());
  EXPECT_EQ(collected.sources_read, 0u);
}

}  // namespace
}  // namespace qvx
