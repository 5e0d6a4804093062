#include "retrieval/extract_archive.h"

#include <gtest/gtest.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "base/create_directory_level.h"
#include "base/text_codec.h"
#include "base/utf8_locale.h"
#include "retrieval/download_archive.h"
#include "support/temp_tree.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

using test::Directory;
using test::Exists;
using test::File;
using test::ListTree;
using test::ReadFileBytes;
using test::Symlink;
using test::ZipEntry;
using Tree = std::set<std::string>;

// The base folder lies two levels below a scratch root that otherwise holds
// only the archive, so anything written outside the base folder shows, even
// two levels up.
class ExtractArchiveTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::mkdir((root_ / "o").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(base_.c_str(), 0755), 0);
  }

  void TearDown() override {
    Tree outside = {"o/", "o/base/", "a.zip"};
    outside.insert(outside_.begin(), outside_.end());
    for (const std::string& item : ListTree(root_.path())) {
      if (item.rfind("o/base/", 0) == 0) continue;
      EXPECT_TRUE(outside.count(item)) << "written outside the base folder: " << item;
    }
  }

  void Extract(const std::vector<ZipEntry>& entries) {
    test::WriteZip(archive_, entries);
    ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  }

  Tree BaseTree() const { return ListTree(base_); }

  test::TempTree root_;
  std::string base_ = root_ / "o/base";
  std::string archive_ = root_ / "a.zip";
  Tree outside_;  // what a test itself put beside the base folder
};

// Source-like text that deflates well, so that damage hits the compressed stream.
std::string Text(size_t size) {
  std::string text;
  while (text.size() < size)
    text += "FunctionName == \"ABS\" Param0 == \"PRINT\" " + std::to_string(text.size()) + "\n";
  return text;
}

TEST_F(ExtractArchiveTest, FoldersComeFromTheirOwnEntriesAndFilesLandBelowThem) {
  const std::string big = test::PatternBytes(5 * 1024 * 1024 + 3, 7);  // beyond one buffer
  test::WriteZip(archive_, {Directory("Basic-master/"), Directory("Basic-master/QVX4179Basic/"),
                            File("Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"CLS\""),
                            File("Basic-master/QVX4179Basic/big.bin", big),
                            File("Basic-master/extra/notes.txt", "no folder for me")});
  // The base folder as the chooser stores it on Windows.
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"\\");
  EXPECT_EQ(BaseTree(),
            (Tree{"Basic-master/", "Basic-master/QVX4179Basic/",
                  "Basic-master/QVX4179Basic/Commands.ino", "Basic-master/QVX4179Basic/big.bin"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/Basic-master/QVX4179Basic/Commands.ino"), "Param0 == \"CLS\"");
  EXPECT_TRUE(ReadFileBytes(base_ + "/Basic-master/QVX4179Basic/big.bin") == big);
  EXPECT_TRUE(Exists(archive_));
}

TEST_F(ExtractArchiveTest, WithoutFolderEntriesOnlyTopLevelFilesAreWritten) {
  Extract({File("top.txt", "top"), File("sub/inner.txt", "inner"), File("empty.txt")});
  EXPECT_EQ(BaseTree(), (Tree{"top.txt", "empty.txt"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/top.txt"), "top");
  EXPECT_EQ(ReadFileBytes(base_ + "/empty.txt"), "");
}

TEST_F(ExtractArchiveTest, FolderEntriesMakeOneLevelOnlyAndOnlyWhenTheirTurnComes) {
  Extract({File("late/f.txt", "f"), Directory("late/"), Directory("p/q/"), Directory("late/g/")});
  EXPECT_EQ(BaseTree(), (Tree{"late/", "late/g/"}));
}

TEST_F(ExtractArchiveTest, ASecondExtractionReplacesFilesAndKeepsTheRest) {
  Extract({Directory("d/"), File("d/a.txt", "old and longer content"), File("d/old.txt", "o")});
  Extract({Directory("d/"), File("d/a.txt", "new")});
  EXPECT_EQ(BaseTree(), (Tree{"d/", "d/a.txt", "d/old.txt"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/d/a.txt"), "new");
  EXPECT_EQ(ReadFileBytes(base_ + "/d/old.txt"), "o");
}

TEST_F(ExtractArchiveTest, NamesThatLeaveTheBaseFolderArePassedOver) {
  // With "a" present, "a/../../x" would reach the root if it were followed.
  ASSERT_EQ(::mkdir((base_ + "/a").c_str(), 0755), 0);
  Extract({File("../x", "1"), File("a/../../x", "2"), File("..\\x", "3"), File("a\\..\\..\\x", "4"),
           File("a/..\\../x", "5"), File("..", "6"), File("a/..", "7"), File("/abs", "8"),
           File("\\abs", "9"), File("C:x", "10"), File("z:\\x", "11"), Directory("../escape/"),
           Directory("a/../../escape/"), Directory("/absdir/"), Directory("C:dir/"),
           File("ok.txt", "still here"), File("a/..b", "dots in a name")});
  EXPECT_EQ(BaseTree(), (Tree{"a/", "a/..b", "ok.txt"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/ok.txt"), "still here");
}

TEST_F(ExtractArchiveTest, AUtf8NameKeepsItsCharacters) {
  Extract({File("Gr\xC3\xB6\xC3\x9F"
                "e \xE2\x82\xAC.txt",
                "umlaut"),
           File("after.txt", "a")});
  EXPECT_EQ(BaseTree(), (Tree{"Gr\xC3\xB6\xC3\x9F"
                              "e \xE2\x82\xAC.txt",
                              "after.txt"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/Gr\xC3\xB6\xC3\x9F"
                                  "e \xE2\x82\xAC.txt"),
            "umlaut");
}

// Restores the environment and LC_CTYPE the test program started with.
class LocaleGuard {
 public:
  LocaleGuard() {
    const char* all = std::getenv("LC_ALL");
    had_lc_all_ = all != nullptr;
    if (had_lc_all_) lc_all_ = all;
  }
  ~LocaleGuard() {
    if (had_lc_all_) {
      setenv("LC_ALL", lc_all_.c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
    UseUtf8Locale();
  }

 private:
  bool had_lc_all_ = false;
  std::string lc_all_;
};

TEST_F(ExtractArchiveTest, UnderACLocaleTheSwitchToUtf8KeepsEntriesBehindANonAsciiName) {
  LocaleGuard guard;
  test::WriteZip(archive_, {File("before.txt", "b"), File("\xC3\xA4.txt", "a umlaut"),
                            File("after.txt", "a")});
  // Left in the C locale, the reader can't convert the non-ASCII name: that
  // entry is passed over.
  ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  EXPECT_EQ(BaseTree(), (Tree{"before.txt", "after.txt"}));

  // A program started under LC_ALL=C switches itself to UTF-8.
  setenv("LC_ALL", "C", 1);
  ASSERT_TRUE(UseUtf8Locale());
  EXPECT_STREQ(nl_langinfo(CODESET), "UTF-8");
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  EXPECT_EQ(BaseTree(), (Tree{"before.txt", "\xC3\xA4.txt", "after.txt"}));
}

// Flips the bytes of `marker`, a text that stands in a stored entry's data,
// inside the archive file.
void Damage(const std::string& archive, const std::string& marker) {
  std::string bytes = ReadFileBytes(archive);
  const size_t at = bytes.find(marker);
  ASSERT_NE(at, std::string::npos);
  for (size_t i = 0; i < marker.size(); ++i) bytes[at + i] = static_cast<char>(~bytes[at + i]);
  test::WriteFileBytes(archive, bytes);
}

// Sets the compression method of the entry `name`, in its local header and
// in the central directory, to `method`: a method no reader knows.
void SetMethod(const std::string& archive, const std::string& name, uint16_t method) {
  std::string bytes = ReadFileBytes(archive);
  int found = 0;
  for (const auto& [signature, method_at, name_at] :
       {std::tuple<std::string, size_t, size_t>{std::string("PK\x03\x04", 4), 8, 30},
        std::tuple<std::string, size_t, size_t>{std::string("PK\x01\x02", 4), 10, 46}}) {
    for (size_t at = bytes.find(signature); at != std::string::npos;
         at = bytes.find(signature, at + 4)) {
      if (bytes.compare(at + name_at, name.size(), name) != 0) continue;
      bytes[at + method_at] = static_cast<char>(method & 0xFF);
      bytes[at + method_at + 1] = static_cast<char>(method >> 8);
      ++found;
    }
  }
  ASSERT_EQ(found, 2) << name;
  test::WriteFileBytes(archive, bytes);
}

// An entry that can't be read or a file the user protected is passed over
// with its reason: the old file stays, and the entries behind it are
// written, so the refresh that follows reads them.
TEST_F(ExtractArchiveTest, AnEntryThatCannotBeWrittenIsPassedOverWithItsReason) {
  const struct {
    const char* what;
    std::function<void()> prepare;  // after the archive is written
    const char* reason;             // the start of the reason
  } cases[] = {
      {"damaged stored data", [&] { Damage(archive_, "TAILMARK"); }, "its data can't be read ("},
      {"unknown compression method", [&] { SetMethod(archive_, "target.bin", 18); },
       "its data can't be read ("},
      {"write-protected file", [&] { ::chmod((base_ + "/target.bin").c_str(), 0444); },
       "it is write-protected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::chmod((base_ + "/target.bin").c_str(), 0644);
    ::unlink((base_ + "/next.txt").c_str());
    test::WriteFileBytes(base_ + "/target.bin", "an earlier version");
    // Stored, so the damage is found only by the checksum after the data has
    // gone through the buffer more than once.
    ZipEntry target = File("target.bin", test::PatternBytes(3 * 1024 * 1024, 9) + "TAILMARK");
    target.stored = true;
    test::WriteZip(archive_, {File("first.txt", "1"), target, File("next.txt", "2")});
    c.prepare();
    ExtractCounts counts;
    ExtractOptions options;
    options.counts = &counts;
    std::string err;
    EXPECT_TRUE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", options, nullptr, &err))
        << err;
    ASSERT_EQ(counts.passed_over.size(), 1u);
    EXPECT_EQ(counts.passed_over[0].name, "target.bin");
    EXPECT_EQ(counts.passed_over[0].reason.rfind(c.reason, 0), 0u) << counts.passed_over[0].reason;
    EXPECT_EQ(counts.written, 2u);
    EXPECT_EQ(BaseTree(), (Tree{"first.txt", "next.txt", "target.bin"}));
    EXPECT_EQ(ReadFileBytes(base_ + "/target.bin"), "an earlier version");
    EXPECT_EQ(ReadFileBytes(base_ + "/next.txt"), "2");
  }
}

// The line after the list names the first few entries passed over, with
// their reasons, and counts the rest.
TEST_F(ExtractArchiveTest, ThePassedOverLineNamesAFewAndCountsTheRest) {
  EXPECT_EQ(PassedOverLine({{"a/Commands.ino", "it is write-protected"}}),
            u"1 entry passed over: 'a/Commands.ino' (it is write-protected)");
  EXPECT_EQ(PassedOverLine({{"a", "r1"}, {"b", "r2"}, {"c", "r3"}, {"d", "r4"}, {"e", "r5"}}),
            u"5 entries passed over: 'a' (r1), 'b' (r2), 'c' (r3) and 2 more");
}

// A replaced file keeps its owner and group, not only its mode; only root
// can give a file to another user, so only then can the test tell.
TEST_F(ExtractArchiveTest, AReplacedFileKeepsItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another owner";
  const std::string file = base_ + "/owned.txt";
  test::WriteFileBytes(file, "old");
  ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  test::WriteZip(archive_, {File("owned.txt", "new")});
  EXPECT_TRUE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/"));
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(ReadFileBytes(file), "new");
  EXPECT_EQ(info.st_uid, 4321u);
  EXPECT_EQ(info.st_gid, 8765u);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// No entry writes a file named like the program's own: the names it is told
// to keep (the download's lock), anywhere in the tree, and the file writer's
// temporary files. The writer's leftovers in a folder it writes into, from
// a run that was killed, are removed: only regular files of exactly the
// temporary name; a near miss is the user's.
TEST_F(ExtractArchiveTest, KeptNamesAreNeverWrittenAndLeftoversAreRemoved) {
  const std::string leftover = ".qvxkeywords-partial-0123456789abcdef";
  ASSERT_EQ(::mkdir((base_ + "/d").c_str(), 0755), 0);
  test::WriteFileBytes(base_ + "/.lock", "held");
  test::WriteFileBytes(base_ + "/d/" + leftover, "a killed run's leftover");
  test::WriteFileBytes(base_ + "/d/.qvx-Ab12Cd", "the user's");
  test::WriteFileBytes(base_ + "/d/.qvxkeywords-partial-short", "not the pattern");
  ASSERT_EQ(::mkdir((base_ + "/d/.qvxkeywords-partial-00000000000000aa").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("x", (base_ + "/d/.qvxkeywords-partial-00000000000000bb").c_str()), 0);
  test::WriteZip(archive_, {File(".lock", "taken"), File("d/.lock", "taken"),
                            File("d/.qvxkeywords-partial-00000000000000cc", "posing as a leftover"),
                            File("d/f.txt", "f")});
  ExtractOptions options;
  options.kept_names = {".lock"};
  EXPECT_TRUE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", options));
  EXPECT_EQ(ReadFileBytes(base_ + "/.lock"), "held");
  EXPECT_EQ(BaseTree(),
            (Tree{".lock", "d/", "d/.qvx-Ab12Cd", "d/.qvxkeywords-partial-00000000000000aa/",
                  "d/.qvxkeywords-partial-00000000000000bb@", "d/.qvxkeywords-partial-short",
                  "d/f.txt"}));
}

TEST_F(ExtractArchiveTest, ADamagedCompressedEntryLeavesNoFile) {
  test::WriteZip(archive_, {File("first.txt", "1"), File("packed.txt", Text(300000))});
  // Damage the compressed stream a little way into the entry's data.
  std::string bytes = ReadFileBytes(archive_);
  const size_t name = bytes.find("packed.txt");
  ASSERT_NE(name, std::string::npos);
  for (size_t i = name + 200; i < name + 400; ++i) bytes[i] = static_cast<char>(0x55 ^ i);
  test::WriteFileBytes(archive_, bytes);
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  EXPECT_EQ(BaseTree(), (Tree{"first.txt"}));
}

TEST_F(ExtractArchiveTest, AFailedWriteStopsAndLeavesNoFile) {
  test::WriteZip(archive_, {File("big.txt", Text(3 * 1024 * 1024)), File("small.txt", "s")});
  // A file size limit below the entry's size makes the write fail.
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit limited = old;
  limited.rlim_cur = 1024 * 1024;
  auto* old_handler = signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string err;
  EXPECT_FALSE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", {}, nullptr, &err));
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(err, "unpacking stopped at 'big.txt': file too large (0 entries written before it)");
  EXPECT_EQ(BaseTree(), Tree{});
}

// Marks the entry `name` as a folder in the archive's central directory
// (Unix mode in the upper half of the external attributes), leaving its name
// as it is: libarchive's writer always ends a folder's name with "/".
void MarkAsFolder(const std::string& archive, const std::string& name) {
  std::string bytes = ReadFileBytes(archive);
  for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
       at = bytes.find("PK\x01\x02", at + 4)) {
    const auto u16 = [&](size_t offset) -> size_t {
      return static_cast<uint8_t>(bytes[at + offset]) | static_cast<uint8_t>(bytes[at + offset + 1])
                                                            << 8;
    };
    if (u16(28) != name.size() || bytes.compare(at + 46, name.size(), name) != 0) continue;
    const uint16_t mode = S_IFDIR | 0755;
    bytes[at + 40] = static_cast<char>(mode & 0xFF);
    bytes[at + 41] = static_cast<char>(mode >> 8);
    test::WriteFileBytes(archive, bytes);
    return;
  }
  FAIL() << "no central directory entry " << name;
}

TEST_F(ExtractArchiveTest, AnEntryMarkedAsAFolderWithoutSeparatorNeverBecomesAFile) {
  test::WriteZip(archive_, {File("plain"), Directory("nested/"), File("nested/inner"),
                            File("after.txt", "a")});
  MarkAsFolder(archive_, "plain");
  MarkAsFolder(archive_, "nested/inner");
  // libarchive's reader ends the name of an entry it marks as a folder with
  // "/", so such an entry is a folder entry by its name as well.
  const auto entries = test::ReadZip(archive_);
  ASSERT_EQ(entries[0].first, "plain/");
  ASSERT_EQ(entries[2].first, "nested/inner/");
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  EXPECT_EQ(BaseTree(), (Tree{"plain/", "nested/", "nested/inner/", "after.txt"}));
}

TEST_F(ExtractArchiveTest, LinksBecomeRegularFilesAndExistingLinksAreNotFollowed) {
  // A link already in the tree that points outside the base folder.
  test::WriteFileBytes(root_ / "outside.txt", "untouched");
  outside_.insert("outside.txt");
  ASSERT_EQ(::symlink("../../outside.txt", (base_ + "/planted").c_str()), 0);
  // Opening a FIFO for writing would wait for a reader for ever.
  ASSERT_EQ(::mkfifo((base_ + "/fifo").c_str(), 0644), 0);
  Extract({Symlink("link", "../../outside.txt"), File("link/inner.txt", "through the link"),
           Symlink("dirlink", ".."), File("dirlink/x", "escape"), File("planted", "evil"),
           File("fifo", "data"), File("after.txt", "a")});
  EXPECT_EQ(BaseTree(), (Tree{"link", "dirlink", "planted@", "fifo", "after.txt"}));
  // Each link entry is an ordinary file holding what the reader yields for it.
  std::map<std::string, std::string> yields;
  for (auto& [name, data] : test::ReadZip(archive_)) yields[name] = data;
  struct stat info {};
  for (const char* name : {"link", "dirlink"}) {
    ASSERT_EQ(::lstat((base_ + "/" + name).c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
    EXPECT_EQ(ReadFileBytes(base_ + "/" + name), yields[name]) << name;
  }
  EXPECT_EQ(ReadFileBytes(root_ / "outside.txt"), "untouched");
}

TEST_F(ExtractArchiveTest, AnEntryNamedLikeTheArchiveDoesNotReplaceIt) {
  // As after a download: the archive lies in the base folder it unpacks to.
  const std::string archive = base_ + "/QVXmaster.zip";
  test::WriteZip(archive, {File("QVXmaster.zip", "not the archive"), File("after.txt", "a")});
  const std::string bytes = ReadFileBytes(archive);
  ExtractArchive(FromUtf8(archive), FromUtf8(base_) + u"/");
  EXPECT_TRUE(ReadFileBytes(archive) == bytes);
  EXPECT_EQ(BaseTree(), (Tree{"QVXmaster.zip", "after.txt"}));
}

// Names without the UTF-8 flag are code page 437, as the ZIP format defines:
// distinct bytes stay distinct names. A name flagged as UTF-8 that isn't
// valid UTF-8 can't be converted: that entry is passed over, the rest follow.
TEST_F(ExtractArchiveTest, EntryNamesDecodeByTheirFlagAndAnUnconvertibleOneIsPassedOver) {
  test::WriteZip(archive_, {File("cafA.txt", "e acute in 1252"), File("cafB.txt", "e acute in 437"),
                            File("badC.txt", "bad"), File("after.txt", "a")});
  test::RenameZipEntry(archive_, "cafA.txt", "caf\xE9.txt", false);
  test::RenameZipEntry(archive_, "cafB.txt", "caf\x82.txt", false);
  test::RenameZipEntry(archive_, "badC.txt", "bad\xFF.txt", true);
  ExtractCounts counts;
  ExtractOptions options;
  options.counts = &counts;
  EXPECT_TRUE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", options));
  EXPECT_EQ(counts.unreadable_names, 1u);
  EXPECT_EQ(counts.written, 3u);
  EXPECT_EQ(counts.entries, 4u);
  EXPECT_EQ(NamesPassedOverLine(counts.unreadable_names),
            u"1 entry passed over: its name can't be read");
  EXPECT_EQ(NamesPassedOverLine(2), u"2 entries passed over: their names can't be read");
  // 0xE9 is capital theta in code page 437, 0x82 is e acute.
  EXPECT_EQ(BaseTree(), (Tree{"caf\xCE\x98.txt", "caf\xC3\xA9.txt", "after.txt"}));
  EXPECT_EQ(ReadFileBytes(base_ + "/caf\xCE\x98.txt"), "e acute in 1252");
  EXPECT_EQ(ReadFileBytes(base_ + "/caf\xC3\xA9.txt"), "e acute in 437");
}

// The settings file in use may lie at the top of the base folder (the base
// folder can be the working directory): an entry of that name never
// replaces it, however the base folder's path is spelt.
TEST_F(ExtractArchiveTest, AnEntryNamedLikeTheSettingsFileInUseDoesNotReplaceIt) {
  const std::string settings = base_ + "/QVXbasic.ini";
  test::WriteFileBytes(settings, "Folder = /mine/\r\n[Mine]\r\nkept = 1\r\n");
  ExtractOptions options;
  options.settings_file = settings;
  test::WriteZip(archive_,
                 {File("QVXbasic.ini", "Folder = /elsewhere/\r\n"), File("after.txt", "a")});
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/./", options);
  EXPECT_EQ(ReadFileBytes(settings), "Folder = /mine/\r\n[Mine]\r\nkept = 1\r\n");
  EXPECT_EQ(BaseTree(), (Tree{"QVXbasic.ini", "after.txt"}));
}

TEST_F(ExtractArchiveTest, AnEmptyBaseFolderMeansTheWorkingDirectory) {
  test::WriteZip(archive_, {Directory("d/"), File("d/f.txt", "f")});
  {
    test::WorkingDir here(base_);
    ExtractArchive(FromUtf8(archive_), u"");
  }
  EXPECT_EQ(BaseTree(), (Tree{"d/", "d/f.txt"}));
}

TEST_F(ExtractArchiveTest, NoArchiveOrNotAZipDoesNothing) {
  for (const std::string& content :
       {std::string(), std::string("<html>404</html>"), test::PatternBytes(5000, 4)}) {
    test::WriteFileBytes(archive_, content);
    ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  }
  ::unlink(archive_.c_str());
  ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/");
  EXPECT_TRUE(BaseTree().empty());
}

// The result says whether the archive was read to its end, and a failure
// comes with one line saying why.
TEST_F(ExtractArchiveTest, SaysWhetherTheArchiveWasReadToItsEnd) {
  std::string err;
  test::WriteZip(archive_, {File("a.txt", "a"), File("b.txt", "b")});
  EXPECT_TRUE(ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", {}, nullptr, &err));
  EXPECT_EQ(err, "");

  ExtractOptions stop_after_one;
  stop_after_one.on_entry = [](std::uint64_t done) { return done < 1; };
  EXPECT_FALSE(
      ExtractArchive(FromUtf8(archive_), FromUtf8(base_) + u"/", stop_after_one, nullptr, &err));
  EXPECT_EQ(err, "cancelled");

  test::WriteFileBytes(archive_, "<html>404</html>");
  const std::string missing = root_ / "missing.zip";
  for (const std::string& path : {archive_, missing, std::string()}) {
    err.clear();
    EXPECT_FALSE(ExtractArchive(FromUtf8(path), FromUtf8(base_) + u"/", {}, nullptr, &err)) << path;
    EXPECT_FALSE(err.empty()) << path;
    EXPECT_EQ(err.find('\n'), std::string::npos) << path;
  }
  EXPECT_EQ(BaseTree(), (Tree{"a.txt", "b.txt"}));
}

TEST(CreateDirectoryLevelTest, MakesOneLevelAfterDroppingTrailingBlanksAndSeparators) {
  test::TempTree root;
  const std::u16string base = FromUtf8(root.path());
  EXPECT_TRUE(CreateDirectoryLevel(base + u"/one/"));
  EXPECT_TRUE(CreateDirectoryLevel(base + u"\\two \\/  "));
  EXPECT_TRUE(CreateDirectoryLevel(base + u"/one\\nested"));
  EXPECT_FALSE(CreateDirectoryLevel(base + u"/one/"));         // exists already
  EXPECT_FALSE(CreateDirectoryLevel(base + u"/gone/child/"));  // parent missing
  EXPECT_FALSE(CreateDirectoryLevel(u" /\\ "));                // nothing left
  EXPECT_FALSE(CreateDirectoryLevel(u""));
  EXPECT_EQ(ListTree(root.path()), (Tree{"one/", "one/nested/", "two/"}));
}

}  // namespace
}  // namespace qvx
