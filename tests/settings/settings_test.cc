/*
 * Checks how settings are loaded, recomposed and saved, by comparing both the fields and the exact
 * bytes of QVXbasic.ini. The first two tests follow a whole session in a temporary folder: load,
 * recompose the paths, save, then close. One SettingsFile object serves both the load and the
 * save, and the bytes are compared only after Close, which is when they reach the disk. The last
 * test runs the path recomposition alone over a table of folders and names.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include "base/path_parts.h"
#include "settings/settings_file.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WorkingDir;
using test::WriteFileBytes;

TEST(Settings, FirstRunTakesDefaultsAndWritesTheTenEntries) {
  TempDir dir;
  // The ini file is opened by its bare name, so the test depends on the current folder. Being
  // declared after dir, cwd is also destroyed before it.
  WorkingDir cwd(dir.path());
  SettingsFile file;
  Settings settings;
  settings.MainX = -1;  // every field must come from the defaults
  settings.SubFolder = u"junk";
  LoadSettings(file, settings);
  EXPECT_EQ(settings.MainX, 200);
  EXPECT_EQ(settings.MainY, 200);
  EXPECT_EQ(settings.MainW, 680);
  EXPECT_EQ(settings.MainH, 330);
  EXPECT_EQ(settings.BaseFolder, u"");
  EXPECT_EQ(settings.SubFolder, u"Basic-master\\QVX4179Basic\\");
  EXPECT_EQ(settings.MainSource, u"QVX4179Basic.ino");
  EXPECT_EQ(settings.FunctionsSource, u"Functions_and_var_management.ino");
  EXPECT_EQ(settings.CommandsSource, u"Commands.ino");
  EXPECT_EQ(settings.ArchiveUrl, u"https://github.com/qvx4179/Basic/archive/master.zip");

  settings.BaseFolder = u"D:\\Sources\\";
  // The source fields now hold full paths under D:\Sources\, yet the bytes expected below have
  // bare names such as Main = QVX4179Basic.ino: saving strips the folder, which is stored in its
  // own two entries.
  RecomposePaths(settings);
  SaveSettings(file, settings, {200, 200, 680, 330});
  EXPECT_FALSE(std::filesystem::exists("QVXbasic.ini")) << "nothing reaches the disk before Close";
  file.Close();
  EXPECT_EQ(ReadFileBytes("QVXbasic.ini"),
            "\xEF\xBB\xBF\r\n"
            "MainX = 200\r\n"
            "MainY = 200\r\n"
            "MainW = 680\r\n"
            "MainH = 330\r\n"
            "Folder = D:\\Sources\\\r\n"
            "Sub folder = Basic-master\\QVX4179Basic\\\r\n"
            "Main = QVX4179Basic.ino\r\n"
            "Functions = Functions_and_var_management.ino\r\n"
            "Commands = Commands.ino\r\n"
            "HTTP file = https://github.com/qvx4179/Basic/archive/master.zip\r\n");
}

TEST(Settings, StoredFileIsReadAndWrittenBackInPlace) {
  TempDir dir;
  WorkingDir cwd(dir.path());
  // The input differs on purpose from what saving writes: no byte order mark, bare line feeds, a
  // lower-case key, padded values and a group.
  WriteFileBytes("QVXbasic.ini",
                 "; window\nmainw = 12px\nMainH=\nMainX = -40\n"
                 "Folder =   /data/qvx/   \nMain = C:\\src\\other.ino\n"
                 "Sub folder =\n[Window]\nMainY = 50\n");
  SettingsFile file;
  Settings settings;
  LoadSettings(file, settings);
  // Keys match whatever their case, and a number ends at the first character that isn't a digit:
  // "12px" gives 12.
  EXPECT_EQ(settings.MainW, 12);
  // An entry that is present but empty reads as 0; the default of 330 is only for a missing one.
  EXPECT_EQ(settings.MainH, 0);
  EXPECT_EQ(settings.MainX, -40);
  EXPECT_EQ(settings.MainY, 200) << "grouped entries are not seen";
  EXPECT_EQ(settings.BaseFolder, u"/data/qvx/");
  EXPECT_EQ(settings.SubFolder, u"") << "an empty entry is not the default";
  EXPECT_EQ(settings.MainSource, u"C:\\src\\other.ino");

  RecomposePaths(settings);
  EXPECT_EQ(settings.MainSource, u"/data/qvx/other.ino");
  EXPECT_EQ(settings.CommandsSource, u"/data/qvx/Commands.ino");

  // The rectangle is x, y, width, height. Saving also copies it into settings, as the next two
  // checks show.
  SaveSettings(file, settings, {1, 2, 300, 400});
  EXPECT_EQ(settings.MainX, 1);
  EXPECT_EQ(settings.MainH, 400);
  file.Close();
  // Entries already there keep their place and the comment survives, while mainw takes the
  // standard spelling. Missing entries, MainY among them, go after the last ungrouped one and
  // before [Window], whose own MainY stays 50.
  EXPECT_EQ(ReadFileBytes("QVXbasic.ini"),
            "\xEF\xBB\xBF\r\n"
            "; window\r\n"
            "MainW = 300\r\n"
            "MainH = 400\r\n"
            "MainX = 1\r\n"
            "Folder = /data/qvx/\r\n"
            "Main = other.ino\r\n"
            "Sub folder = \r\n"
            "MainY = 2\r\n"
            "Functions = Functions_and_var_management.ino\r\n"
            "Commands = Commands.ino\r\n"
            "HTTP file = https://github.com/qvx4179/Basic/archive/master.zip\r\n"
            "[Window]\r\n"
            "MainY = 50\r\n");
}

TEST(RecomposePaths, JoinsBaseSubAndFileNameAndIsIdempotent) {
  struct Case {
    std::u16string base, sub, stored, expected;
  };
  // With no separator anywhere to copy, as for "src", a backslash is used. An empty folder gets
  // none, so the all-empty case stays empty.
  const Case cases[] = {
      {u"D:\\Sources\\", u"Basic-master\\QVX4179Basic\\", u"Commands.ino",
       u"D:\\Sources\\Basic-master\\QVX4179Basic\\Commands.ino"},
      {u"", u"Basic-master\\QVX4179Basic\\", u"Commands.ino",
       u"Basic-master\\QVX4179Basic\\Commands.ino"},
      // A sub folder without its final separator gets one, of its own kind.
      {u"/tmp/b/", u"Basic-master\\QVX4179Basic", u"Commands.ino",
       u"/tmp/b/Basic-master\\QVX4179Basic\\Commands.ino"},
      {u"/tmp/b/", u"Basic-master/QVX4179Basic", u"Commands.ino",
       u"/tmp/b/Basic-master/QVX4179Basic/Commands.ino"},
      {u"", u"src", u"Commands.ino", u"src\\Commands.ino"},
      {u"/tmp/b", u"", u"x.ino", u"/tmp/b/x.ino"},
      {u"/tmp/b/", u"", u"C:\\src\\other.ino", u"/tmp/b/other.ino"},
      // Only the end of the whole folder counts: base and sub stay glued.
      {u"/tmp/b", u"s/", u"/old/base/s/Commands.ino", u"/tmp/bs/Commands.ino"},
      {u"", u"", u"", u""},
  };
  for (const Case& c : cases) {
    Settings settings;
    settings.BaseFolder = c.base;
    settings.SubFolder = c.sub;
    settings.MainSource = settings.CommandsSource = settings.FunctionsSource = c.stored;
    RecomposePaths(settings);
    EXPECT_EQ(settings.MainSource, c.expected);
    EXPECT_EQ(settings.CommandsSource, c.expected);
    EXPECT_EQ(settings.FunctionsSource, c.expected);
    // Only the file name survives, so further passes (one per refresh) give
    // the same paths: the stored names never grow.
    for (int pass = 0; pass < 3; ++pass) RecomposePaths(settings);
    EXPECT_EQ(settings.MainSource, c.expected);
    EXPECT_EQ(FilePart(settings.MainSource), FilePart(c.stored));
  }
}

}  // namespace
}  // namespace qvx
