/*
 * Checks how ConfigureFolder asks for a base folder and rebuilds the source paths from the answer.
 * FakeChooser gets its answer in advance and records what it was asked and which refusals it was
 * shown, so the tests compare those records and the settings afterwards. ConfigureFolder returns
 * true for an accepted folder and false for a cancel or a refusal, which leave the settings as
 * they were. The last two tests cover the helpers that prepare the folder shown at first and the
 * answer given back.
 */
#include "settings/configure_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_chooser.h"

namespace qvx {
namespace {

using test::FakeChooser;

// The commands and functions sources are bare file names, so a test can tell a rebuilt path from
// an untouched one.
Settings StoredSettings() {
  Settings settings;
  settings.BaseFolder = u"/old/";
  settings.MainSource = u"/old/Basic-master\\QVX4179Basic\\QVX4179Basic.ino";
  settings.CommandsSource = u"Commands.ino";
  settings.FunctionsSource = u"F.ino";
  return settings;
}

TEST(ConfigureFolder, AnswerBecomesBaseFolderAndRebuildsThePaths) {
  Settings settings = StoredSettings();
  FakeChooser chooser(u"/home/u/src/");
  EXPECT_TRUE(ConfigureFolder(settings, chooser));
  EXPECT_EQ(chooser.prompt_seen, u"QVX4179Basic folder?");
  // The stored "/old/" reaches the chooser without its trailing separator.
  EXPECT_EQ(chooser.initial_seen, u"/old");
  EXPECT_EQ(settings.BaseFolder, u"/home/u/src/");
  EXPECT_EQ(settings.MainSource, u"/home/u/src/Basic-master\\QVX4179Basic\\QVX4179Basic.ino");
  EXPECT_EQ(settings.CommandsSource, u"/home/u/src/Basic-master\\QVX4179Basic\\Commands.ino");
  EXPECT_EQ(settings.FunctionsSource, u"/home/u/src/Basic-master\\QVX4179Basic\\F.ino");
}

TEST(ConfigureFolder, CancelChangesNothing) {
  const std::pair<std::u16string, std::u16string> bases[] = {{u"", u""}, {u"/old/", u"/old"}};
  for (const auto& [base, initial] : bases) {
    Settings settings = StoredSettings();
    settings.BaseFolder = base;
    const Settings before = settings;
    // An empty answer stands for a cancelled dialog.
    FakeChooser chooser(u"");
    EXPECT_FALSE(ConfigureFolder(settings, chooser));
    EXPECT_EQ(chooser.calls, 1);
    EXPECT_EQ(chooser.initial_seen, initial);
    EXPECT_EQ(settings.BaseFolder, before.BaseFolder);
    EXPECT_EQ(settings.MainSource, before.MainSource);
    EXPECT_EQ(settings.CommandsSource, before.CommandsSource);
    EXPECT_EQ(settings.FunctionsSource, before.FunctionsSource);
  }
}

// A line break would split the settings file's line (and make a false group
// header of what follows); a NUL would cut the path where a file is opened; a
// backslash would turn into a separator there (/home/u/a\b/ into /home/u/a/b/).
TEST(ConfigureFolder, AFolderWithALineBreakABackslashOrANulIsRefusedAndTheOldOneStays) {
  // The NUL is put in as a counted string, since a plain literal would end there when converted.
  // In the last answer the backslash stands at the end, where it could pass for a separator, and
  // it is refused all the same.
  const std::pair<std::u16string, std::u16string_view> answers[] = {
      {u"/home/u/a\n[x]/", kFolderLineBreakRefused},
      {u"/home/u/a\rb/", kFolderLineBreakRefused},
      {u"/home/u/a" + std::u16string(1, u'\0') + u"b/", kFolderNulRefused},
      {u"/home/u/a\\b/", kFolderBackslashRefused},
      {u"/home/u/ab\\", kFolderBackslashRefused},
  };
  for (const auto& [answer, reason] : answers) {
    Settings settings = StoredSettings();
    const Settings before = settings;
    FakeChooser chooser(answer);
    EXPECT_FALSE(ConfigureFolder(settings, chooser));
    // Exactly one refusal is expected, with the reason that belongs to the character.
    EXPECT_EQ(chooser.refusals, std::vector<std::u16string>{std::u16string(reason)});
    EXPECT_EQ(settings.BaseFolder, before.BaseFolder);
    EXPECT_EQ(settings.MainSource, before.MainSource);
    EXPECT_EQ(settings.CommandsSource, before.CommandsSource);
  }
  // An ordinary answer is taken without a word.
  Settings settings = StoredSettings();
  FakeChooser chooser(u"/home/u/a b/");
  ConfigureFolder(settings, chooser);
  EXPECT_TRUE(chooser.refusals.empty());
  EXPECT_EQ(settings.BaseFolder, u"/home/u/a b/");
}

// "/" is the whole path and its separator at once, so the rebuilt path starts with
// "/Basic-master", not "//Basic-master".
TEST(ConfigureFolder, RootAnswerKeepsItsOneSeparator) {
  Settings settings = StoredSettings();
  FakeChooser chooser(u"/");
  ConfigureFolder(settings, chooser);
  EXPECT_EQ(settings.BaseFolder, u"/");
  EXPECT_EQ(settings.CommandsSource, u"/Basic-master\\QVX4179Basic\\Commands.ino");
}

TEST(ChooserInitialFolder, CutsTo259AndDropsATrailingSeparatorUnlessRoot) {
  const std::u16string long_path = u"/" + std::u16string(300, u'a');
  // 262 characters, with the separator as number 259. The cut comes first and leaves that
  // separator at the end, then it is dropped, which gives 258. In the other order the result would
  // still end with "/".
  const std::u16string cut_at_separator = std::u16string(258, u'a') + u"/bcd";
  struct Case {
    std::u16string base, initial;
  };
  // A separator that makes up a root stays, as in "/" and "C:\", because the path would mean
  // something else without it.
  const Case cases[] = {
      {u"", u""},
      {u"/", u"/"},
      {u"\\", u"\\"},
      {u"C:\\", u"C:\\"},
      {u"D:\\Sources\\", u"D:\\Sources"},
      {u"/home/u/src/", u"/home/u/src"},
      {u"/home/u/src", u"/home/u/src"},
      {u"/a/", u"/a"},
      {long_path, long_path.substr(0, 259)},
      {cut_at_separator, std::u16string(258, u'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooserInitialFolder(c.base), c.initial);
}

TEST(ChooserAnswer, EndsWithASeparator) {
  // An empty answer must stay empty: with a separator added, a cancel would turn into the root
  // folder.
  EXPECT_EQ(ChooserAnswer(u""), u"");
  EXPECT_EQ(ChooserAnswer(u"/"), u"/");
  EXPECT_EQ(ChooserAnswer(u"/home/u"), u"/home/u/");
  EXPECT_EQ(ChooserAnswer(u"/home/u/"), u"/home/u/");
}

}  // namespace
}  // namespace qvx
