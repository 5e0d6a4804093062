/*
 * Checks which source texts ReadArchiveSources takes out of a zip archive for a list of wanted
 * names. Each test puts a small archive into a scratch folder, or a file that is no archive, and
 * asks for UTF-16 names through Sources. The answer has one slot per name, in the order asked, and
 * an empty slot means that no entry matched. An empty answer as a whole means that the archive
 * could not be read, with the reason in a separate string.
 */
#include "retrieval/read_archive_sources.h"

#include <gtest/gtest.h>

#include "base/text_codec.h"
#include "support/temp_tree.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::Directory;
using test::File;
using Found = std::vector<std::optional<std::string>>;

// What was found, or nullopt when the archive could not be read.
std::optional<Found> Sources(const std::string& archive, const std::vector<std::u16string>& names,
                             std::string* err = nullptr, const ArchiveSourceOptions& options = {}) {
  Found found;
  if (!ReadArchiveSources(FromUtf8(archive), names, options, &found, err)) return std::nullopt;
  return found;
}

class ReadArchiveSourcesTest : public testing::Test {
 protected:
  // Writes to the same path at every call, so a test can read the same entries twice under
  // different options.
  std::optional<Found> Read(const std::vector<test::ZipEntry>& entries,
                            const std::vector<std::u16string>& names,
                            const ArchiveSourceOptions& options = {}) {
    test::WriteZip(archive_, entries);
    return Sources(archive_, names, &reason_, options);
  }

  // archive_ is built from root_, so root_ has to stay declared ahead of it.
  test::TempTree root_;
  std::string archive_ = root_ / "a.zip";
  std::string reason_;
};

TEST_F(ReadArchiveSourcesTest, FindsEachNameAsUnpackingWouldPlaceIt) {
  // Slashes and backslashes count alike on both sides, and doubled separators and "." parts drop
  // out, so the second name comes down to Basic-master/src/Commands.ino. Main.ino is asked for
  // twice and fills two slots: a match does not use the entry up. The length 5 is needed, or the
  // string would already end at its zero byte.
  const auto found = Read(
      {Directory("Basic-master/"), Directory("Basic-master/src/"),
       File("Basic-master/src/Main.ino", "main"), File("Basic-master/src/Commands.ino", "old"),
       File("Basic-master/src/Other.ino", "other"), File("Basic-master\\src\\win.ino", "win"),
       File("Basic-master/src/Commands.ino", "new"),
       File("Basic-master/src/zero.ino", std::string("ab\0cd", 5)),
       File("Basic-master/src/caf\xC3\xA9.ino", "utf8"), File("Basic-master/src/dir.ino/", "x")},
      {u"Basic-master\\src\\Main.ino", u"Basic-master\\\\src/./Commands.ino",
       u"Basic-master/src/missing.ino", u"Basic-master/src/win.ino", u"Basic-master/src/zero.ino",
       u"Basic-master/src/caf\u00e9.ino", u"Basic-master/src/", u"", u"Basic-master/src/Main.ino",
       u"Basic-master/src/dir.ino"});
  ASSERT_TRUE(found) << reason_;
  EXPECT_EQ(*found, (Found{"main", "new", std::nullopt, "win", std::string("ab"), "utf8",
                           std::nullopt, std::nullopt, "main", std::nullopt}))
      << "the last of two equal names counts; data ends at a zero byte; folders never match";
}

// "a/../Main.ino" is not shortened to Main.ino, and "/abs/Main.ino" is not found without its
// leading slash either. The entry "Main.ino/." stands after the plain one: if it came down to
// Main.ino, the later entry would win and the last slot would hold "dot".
TEST_F(ReadArchiveSourcesTest, NamesUnpackingWouldPassOverNeverMatch) {
  const auto found =
      Read({File("../Main.ino", "up"), File("/abs/Main.ino", "abs"), File("a/../Main.ino", "via"),
            File("C:Main.ino", "drive"), File("Main.ino", "plain"), File("Main.ino/.", "dot")},
           {u"../Main.ino", u"/abs/Main.ino", u"a/../Main.ino", u"abs/Main.ino", u"C:Main.ino",
            u"Main.ino"});
  ASSERT_TRUE(found) << reason_;
  EXPECT_EQ(*found,
            (Found{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "plain"}));
}

// Names as unpacking reads them: code page 437 without the UTF-8 flag; a
// flagged name that isn't UTF-8 matches nothing.
TEST_F(ReadArchiveSourcesTest, EntryNamesDecodeByTheirFlag) {
  test::WriteZip(archive_,
                 {File("cafA.ino", "437"), File("badB.ino", "bad"), File("ok.ino", "ok")});
  test::RenameZipEntry(archive_, "cafA.ino", "caf\x82.ino", false);
  test::RenameZipEntry(archive_, "badB.ino", "bad\xFF.ino", true);
  const auto found = Sources(archive_, {u"caf\u00e9.ino", u"bad\u00ff.ino", u"ok.ino"});
  ASSERT_TRUE(found);
  EXPECT_EQ(*found, (Found{"437", std::nullopt, "ok"}));
}

TEST_F(ReadArchiveSourcesTest, EntryBeyondTheLimitIsNotTaken) {
  const auto found = Read({File("big.ino", std::string(100, 'x')), File("small.ino", "xx"),
                           File("ends.ino", std::string(10, 'y') + '\0' + std::string(200, 'y'))},
                          {u"big.ino", u"small.ino", u"ends.ino"}, {.max_bytes = 50});
  ASSERT_TRUE(found) << reason_;
  EXPECT_EQ(*found, (Found{std::nullopt, "xx", std::string(10, 'y')}));
}

TEST_F(ReadArchiveSourcesTest, AnyTopFolderComparesWhatLiesBelowIt) {
  const std::vector<test::ZipEntry> entries = {
      Directory("Basic-v1.2/"), File("Basic-v1.2/QVX/Main.ino", "tagged"), File("Top.ino", "top"),
      File("Basic-v1.2/deeper/QVX/Main.ino", "deeper")};
  const std::vector<std::u16string> names = {u"Basic-master\\QVX\\Main.ino", u"x/Top.ino",
                                             u"Top.ino", u"Basic-v1.2/QVX/Main.ino"};
  const auto exact = Read(entries, names);
  ASSERT_TRUE(exact) << reason_;
  EXPECT_EQ(*exact, (Found{std::nullopt, std::nullopt, "top", "tagged"}));
  // Now the first folder is left out of the comparison on both sides, so Basic-master and
  // Basic-v1.2 both leave QVX/Main.ino. Top.ino has no top folder and matches neither x/Top.ino
  // nor its own name. The "deeper" entry keeps one folder more, so it does not replace "tagged"
  // although it comes later.
  const auto any = Read(entries, names, {.any_top_folder = true});
  ASSERT_TRUE(any) << reason_;
  EXPECT_EQ(*any, (Found{"tagged", std::nullopt, std::nullopt, "tagged"}));
}

TEST_F(ReadArchiveSourcesTest, WhatIsNoZipArchiveSaysWhy) {
  test::WriteFileBytes(archive_, "this is plain text, not an archive");
  const std::vector<std::u16string> names = {u"Main.ino"};
  for (const std::string& path : {archive_, root_ / "missing.zip", root_.path(), std::string()}) {
    // Cleared for each path, so that a reason left by the one before can't satisfy the check.
    reason_.clear();
    EXPECT_FALSE(Sources(path, names, &reason_)) << path;
    EXPECT_FALSE(reason_.empty()) << path;
    EXPECT_EQ(reason_.find('\n'), std::string::npos) << path;
  }
}

// An archive without entries is still readable: the result is one empty slot for the one name, not
// a failure.
TEST_F(ReadArchiveSourcesTest, EmptyArchiveHasNoSources) {
  const auto found = Read({}, {u"Main.ino"});
  ASSERT_TRUE(found) << reason_;
  EXPECT_EQ(*found, (Found{std::nullopt}));
}

}  // namespace
}  // namespace qvx
