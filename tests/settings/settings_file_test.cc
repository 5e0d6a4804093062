#include "settings/settings_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>

#include "base/text_codec.h"
#include "support/child_process.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

const std::string kBom = "\xEF\xBB\xBF";

// What a settings file gives for one key.
struct ReadCase {
  const char* name;
  std::string file;
  std::u16string key;
  int32_t number;       // ReadNumber with fallback 777
  std::u16string text;  // ReadText with fallback u"<default>"
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(SettingsFileRead, GivesTheValueOrTheDefault) {
  const ReadCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "s.ini", c.file);
  SettingsFile file;
  ASSERT_TRUE(file.Open((dir / "s.ini").string()));
  EXPECT_EQ(file.ReadNumber(c.key, 777), c.number);
  EXPECT_EQ(file.ReadText(c.key, u"<default>"), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileRead,
    ::testing::Values(
        ReadCase{"Plain", "MainW = 12\r\n", u"MainW", 12, u"12"},
        ReadCase{"TrailingLetters", "MainW = 12px\r\n", u"MainW", 12, u"12px"},
        ReadCase{"Negative", "MainW = -40\r\n", u"MainW", -40, u"-40"},
        ReadCase{"PlusSign", "MainW = +7\r\n", u"MainW", 7, u"+7"},
        ReadCase{"HexIsNotANumber", "MainW = 0x20\r\n", u"MainW", 0, u"0x20"},
        ReadCase{"EmptyValueIsZeroNotDefault", "MainW =\r\n", u"MainW", 0, u""},
        ReadCase{"NoEqualsSign", "MainW\r\n", u"MainW", 0, u""},
        ReadCase{"TooLarge", "MainW = 99999999999\r\n", u"MainW", INT32_MAX, u"99999999999"},
        ReadCase{"TooSmall", "MainW = -99999999999\r\n", u"MainW", INT32_MIN, u"-99999999999"},
        ReadCase{"Missing", "MainH = 1\r\n", u"MainW", 777, u"<default>"},
        ReadCase{"KeyCaseIgnored", "mainx = 10\r\n", u"MainX", 10, u"10"},
        ReadCase{"OnlyAsciiCaseIgnored", "Caf\xC3\xA9 = 1\r\n", u"CAF\u00C9", 777, u"<default>"},
        ReadCase{"GroupedEntryNotSeen", "[Window]\r\nMainX = 50\r\n", u"MainX", 777, u"<default>"},
        ReadCase{"FirstOfTwoWins", "MainX = 1\r\nMainX = 2\r\n", u"MainX", 1, u"1"},
        ReadCase{"BlanksAroundValue", "Folder =  \t D:\\Sources\\ \t \r\n", u"Folder", 0,
                 u"D:\\Sources\\"},
        ReadCase{"BlanksAroundKey", "  \tSub folder \t= x\r\n", u"Sub folder", 0, u"x"},
        ReadCase{"EqualsInValue", "HTTP file = a=b=c\r\n", u"HTTP file", 0, u"a=b=c"},
        ReadCase{"Latin1WithoutBom", "Folder = caf\xE9\r\n", u"Folder", 0, u"caf\u00E9"},
        ReadCase{"Utf8AfterBom", kBom + "Folder = caf\xC3\xA9\r\n", u"Folder", 0, u"caf\u00E9"},
        ReadCase{"Utf8WithoutBom", "Folder = /home/u/Caf\xC3\xA9/\r\n", u"Folder", 0,
                 u"/home/u/Caf\u00E9/"},
        ReadCase{"OneLatin1ByteMakesTheWholeFileLatin1", "A = caf\xC3\xA9\r\nFolder = caf\xE9\r\n",
                 u"Folder", 0, u"caf\u00E9"},
        ReadCase{"Utf16LittleEndian",
                 std::string("\xFF\xFE"
                             "F\0=\0\xE9\0\r\0\n\0",
                             12),
                 u"F", 0, u"\u00E9"},
        ReadCase{"Utf16BigEndian",
                 std::string("\xFE\xFF"
                             "\0F\0=\0\xE9\0\r\0\n",
                             12),
                 u"F", 0, u"\u00E9"},
        ReadCase{"InvalidUtf8Replaced",
                 kBom + "Folder = a\xFF"
                        "b\r\n",
                 u"Folder", 0, u"a\uFFFDb"},
        ReadCase{"LfOnly", "MainX = 3\nMainW = 5\n", u"MainW", 5, u"5"},
        ReadCase{"LoneCr", "MainX = 3\rMainW = 5", u"MainW", 5, u"5"},
        ReadCase{"CommentNotAnEntry", ";MainW = 5\r\nMainW = 6\r\n", u"MainW", 6, u"6"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettingsFileRead, NothingOpenMissesEveryKey) {
  SettingsFile file;
  EXPECT_EQ(file.ReadNumber(u"MainX", 5), 5);
  EXPECT_EQ(file.ReadText(u"Folder", u"d"), u"d");
}

// What a settings file becomes after MainX = 10 and Folder = "D:\x\" are written.
struct WriteCase {
  const char* name;
  std::string before;
  std::string after;
};

// Test listings name a case instead of dumping its bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class SettingsFileWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(SettingsFileWrite, RewritesTheFileInItsForm) {
  const WriteCase& c = GetParam();
  TempDir dir;
  WriteFileBytes(dir / "s.ini", c.before);
  SettingsFile file;
  ASSERT_TRUE(file.Open((dir / "s.ini").string()));
  file.WriteNumber(u"MainX", 10);
  file.WriteText(u"Folder", u"D:\\x\\");
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), c.before) << "written before Close";
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), kBom + "\r\n" + c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsFileWrite,
    ::testing::Values(
        WriteCase{"EmptyFile", "", "MainX = 10\r\nFolder = D:\\x\\\r\n"},
        WriteCase{"OrderKept", "Folder = old\r\nOther = 1\r\nMAINX = 3\r\n",
                  "Folder = D:\\x\\\r\nOther = 1\r\nMainX = 10\r\n"},
        WriteCase{"NewEntriesAheadOfFirstGroup", "Other = 1\r\n[Window]\r\nMainX = 50\r\n",
                  "Other = 1\r\nMainX = 10\r\nFolder = D:\\x\\\r\n[Window]\r\nMainX = 50\r\n"},
        WriteCase{"GroupFirstLine", "[G]\r\na=1\r\n",
                  "MainX = 10\r\nFolder = D:\\x\\\r\n[G]\r\na = 1\r\n"},
        // Every line the program does not own comes back in its normal form,
        // each ended by CR LF, whatever its line break was.
        WriteCase{"OddLinesInTheirNormalForm", ";c\n[G3\n  x  =  y  \n",
                  "; c\r\nMainX = 10\r\nFolder = D:\\x\\\r\n[G3]\r\nx = y  \r\n"},
        WriteCase{"BlankLineBeforeLaterGroupsOnly", "a=1\n\n\n[G1]\nx=1\n[G2]  junk\n[G3\ny=2",
                  "a = 1\r\nMainX = 10\r\nFolder = D:\\x\\\r\n[G1]\r\nx = 1\r\n\r\n[G2]\r\n"
                  "\r\n[G3]\r\ny = 2\r\n"},
        WriteCase{"SecondOfTwoEqualKeysUnchanged", "MainX = 1\r\nMainX = 2\r\n",
                  "MainX = 10\r\nMainX = 2\r\nFolder = D:\\x\\\r\n"},
        WriteCase{"CommentsAndBlanks", "\r\n  ;first\r\n\r\n;  second\r\n\t\r\n;\n",
                  "; first\r\n;  second\r\n; \r\nMainX = 10\r\nFolder = D:\\x\\\r\n"},
        WriteCase{"EntryFormNormalised", "   Key=value  \r\nbare\n\t=v\rlast",
                  "Key = value  \r\nbare = \r\n = v\r\nlast = \r\nMainX = 10\r\n"
                  "Folder = D:\\x\\\r\n"},
        WriteCase{"MixedLineBreaksAllBecomeCrLf", "a=1\rb=2\r\n\n\rc=3\n\r[G]\r[]\n",
                  "a = 1\r\nb = 2\r\nc = 3\r\nMainX = 10\r\nFolder = D:\\x\\\r\n[G]\r\n\r\n"
                  "[]\r\n"},
        WriteCase{"WrittenEntryInTheProgramsForm", "\tmainx=3 \n\nFolder=old\n",
                  "MainX = 10\r\nFolder = D:\\x\\\r\n"},
        WriteCase{"Latin1StoredAsUtf8", "Name = caf\xE9\r\n",
                  "Name = caf\xC3\xA9\r\nMainX = 10\r\nFolder = D:\\x\\\r\n"},
        // Only the bytes inside such an entry are kept; the line around them
        // takes the normal form.
        WriteCase{"InvalidUtf8KeptByteForByte", kBom + "  Name=a\xFF\xC3  \n;\xE9\n",
                  "Name = a\xFF\xC3  \r\n; \xE9\r\nMainX = 10\r\nFolder = D:\\x\\\r\n"},
        WriteCase{"OldBomLineDoesNotPileUp", kBom + "\r\nMainX = 1\r\n",
                  "MainX = 10\r\nFolder = D:\\x\\\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// UTF-16 text as a Windows editor saves it ("Unicode": little endian; "Unicode
// big endian"), each with its byte-order mark.
std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t c : text) {
    const char high = static_cast<char>(c >> 8);
    const char low = static_cast<char>(c & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// Files saved by other editors, read and written back (the program's own
// entries changed as at every end of a run): every line it does not own keeps
// its characters, written as UTF-8 after the mark, never encoded twice and
// without a NUL byte.
TEST(SettingsFileWrite, FilesFromOtherEditorsComeBackWithTheSameCharacters) {
  const std::u16string text =
      u"; Caf\u00E9 \u20AC \U0001F600\r\nFolder = /home/u/Caf\u00E9/\r\n[Other]\r\nName = "
      u"\u00FC\r\n";
  const std::string utf8_lines =
      "; Caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\r\nFolder = /home/u/Caf\xC3\xA9/\r\n"
      "MainX = 10\r\n[Other]\r\nName = \xC3\xBC\r\n";
  const struct {
    const char* name;
    std::string before;
    std::string after;  // following the mark and the empty first line
  } cases[] = {
      {"UTF-8 without the mark", ToUtf8(text), utf8_lines},
      {"UTF-16 little endian", Utf16(text, false), utf8_lines},
      {"UTF-16 big endian", Utf16(text, true), utf8_lines},
      {"UTF-16 with a NUL and a lone surrogate",
       Utf16(std::u16string_view(u"A = x\0y\xD800z\r\n", 12), false),
       "A = xy\xEF\xBF\xBDz\r\nMainX = 10\r\n"},
      {"UTF-16 cut after an odd byte", Utf16(u"A = x\r\n", false) + "B",
       "A = x\r\n\xEF\xBF\xBD = \r\nMainX = 10\r\n"},
      {"Latin-1", "; Caf\xE9\r\nFolder = /home/u/Caf\xE9/\r\n[Other]\r\nName = \xFC\r\n",
       "; Caf\xC3\xA9\r\nFolder = /home/u/Caf\xC3\xA9/\r\nMainX = 10\r\n[Other]\r\nName = "
       "\xC3\xBC\r\n"},
      {"invalid UTF-8 after the mark", kBom + "; a\xE9\r\n[Other]\r\nName = \xC3\r\n",
       "; a\xE9\r\nMainX = 10\r\n[Other]\r\nName = \xC3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFileBytes(dir / "s.ini", c.before);
    SettingsFile file;
    ASSERT_TRUE(file.Open((dir / "s.ini").string()));
    file.WriteNumber(u"MainX", 10);
    file.Close();
    const std::string after = ReadFileBytes(dir / "s.ini");
    EXPECT_EQ(after, kBom + "\r\n" + c.after);
    EXPECT_EQ(after.find('\0'), std::string::npos);
  }
}

TEST(SettingsFileWrite, ShorterContentCutsTheFile) {
  TempDir dir;
  WriteFileBytes(dir / "s.ini", "MainX = 1\r\nFolder = " + std::string(500, 'x') + "\r\n");
  SettingsFile file;
  ASSERT_TRUE(file.Open((dir / "s.ini").string()));
  file.WriteText(u"Folder", u"y");
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), kBom + "\r\nMainX = 1\r\nFolder = y\r\n");
}

TEST(SettingsFileWrite, MissingFileIsCreatedOnlyAtClose) {
  TempDir dir;
  SettingsFile file;
  EXPECT_FALSE(file.Open((dir / "s.ini").string()));
  EXPECT_EQ(file.ReadNumber(u"MainX", 4), 4);
  file.WriteNumber(u"MainX", -5);
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ini"));
  file.Close();
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), kBom + "\r\nMainX = -5\r\n");
}

TEST(SettingsFileWrite, NothingWrittenLeavesTheFileAlone) {
  TempDir dir;
  const std::string odd = "\n\n  x=1\n[g]\n";
  WriteFileBytes(dir / "s.ini", odd);
  {
    SettingsFile file;
    file.Open((dir / "s.ini").string());
    file.Close();
  }
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), odd);

  SettingsFile missing;
  missing.Open((dir / "none.ini").string());
  missing.Close();
  EXPECT_FALSE(std::filesystem::exists(dir / "none.ini"));
}

TEST(SettingsFileWrite, RunWithoutOrderlyEndLeavesTheFileAsItWas) {
  TempDir dir;
  WriteFileBytes(dir / "s.ini", "MainX = 1\r\n");
  {
    SettingsFile file;
    file.Open((dir / "s.ini").string());
    file.WriteNumber(u"MainX", 2);
  }  // no Close
  EXPECT_EQ(ReadFileBytes(dir / "s.ini"), "MainX = 1\r\n");
}

TEST(SettingsFileWrite, OpeningAnotherFileWritesOutTheFirst) {
  TempDir dir;
  SettingsFile file;
  file.Open((dir / "a.ini").string());
  file.WriteNumber(u"A", 1);
  file.Open((dir / "b.ini").string());
  EXPECT_EQ(ReadFileBytes(dir / "a.ini"), kBom + "\r\nA = 1\r\n");
  EXPECT_EQ(file.ReadNumber(u"A", 9), 9);
}

TEST(SettingsFileWrite, WritesAfterCloseAreDropped) {
  TempDir dir;
  SettingsFile file;
  file.Open((dir / "s.ini").string());
  file.Close();
  file.WriteNumber(u"A", 1);
  file.Close();
  EXPECT_FALSE(std::filesystem::exists(dir / "s.ini"));
}

// Something other than a regular file under the settings file's name, a
// folder or a FIFO, is neither read nor written: present at Open it is left
// alone and nothing is reported, since nothing was to be written; appearing
// only before Close it is not replaced, and Close says the settings were not
// saved. A FIFO opens for reading and writing, so only the program's own
// check keeps it from being taken for the file.
TEST(SettingsFileWrite, SpecialFileOfThatNameIsNeitherReadNorReplaced) {
  const auto make_folder = [](const std::filesystem::path& path) {
    return std::filesystem::create_directory(path);
  };
  const auto make_fifo = [](const std::filesystem::path& path) {
    return ::mkfifo(path.c_str(), 0600) == 0;
  };
  const auto still_folder = [](const std::filesystem::path& path) {
    return std::filesystem::is_directory(path);
  };
  const auto still_fifo = [](const std::filesystem::path& path) {
    return std::filesystem::is_fifo(path);
  };
  const struct {
    const char* name;
    std::function<bool(const std::filesystem::path&)> make, still_there;
  } kinds[] = {{"folder", make_folder, still_folder}, {"FIFO", make_fifo, still_fifo}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (const bool at_open : {true, false}) {
      SCOPED_TRACE(at_open ? "there at Open" : "made before Close");
      TempDir dir;
      const std::filesystem::path path = dir / "s.ini";
      if (at_open) {
        ASSERT_TRUE(kind.make(path));
      }
      SettingsFile file;
      file.Open(path.string());
      EXPECT_EQ(file.ReadNumber(u"A", 7), 7);
      if (!at_open) {
        ASSERT_TRUE(kind.make(path));
      }
      file.WriteNumber(u"A", 1);
      std::string err;
      EXPECT_EQ(file.Close(&err), at_open) << err;
      EXPECT_EQ(err.empty(), at_open) << err;
      EXPECT_TRUE(kind.still_there(path));
    }
  }
}

// A write that can't complete (here: a file size limit of 4 KiB, which fails
// the write as a full disk does) leaves the file's old bytes, every line of
// them, and a file that had to be created is not left behind cut short.
TEST(SettingsFileWrite, AWriteThatCannotCompleteKeepsTheOldContent) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file at Open
  };
  const std::string old =
      "MainX = 1\r\nFolder = /old/\r\n; mine\r\n[Group]\r\nMine = " + std::string(3000, 'g') +
      "\r\n";
  const Case cases[] = {{"existing file", old}, {"no file yet", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = (dir / "s.ini").string();
    if (c.before) WriteFileBytes(path, *c.before);
    const test::ChildEnd end = test::RunInChild([&] {
      std::signal(SIGXFSZ, SIG_IGN);  // the program ignores it too
      const rlimit size{4096, 4096};
      if (setrlimit(RLIMIT_FSIZE, &size) != 0) return 2;
      SettingsFile file;
      file.Open(path);
      file.WriteText(u"Folder", std::u16string(5000, u'n'));
      file.Close();
      return 0;
    });
    ASSERT_TRUE(end.ExitedWith(0)) << "exit " << end.exit_status << ", signal " << end.signal;
    if (c.before) {
      EXPECT_EQ(ReadFileBytes(path), *c.before);
    } else {
      EXPECT_FALSE(std::filesystem::exists(path));
    }
  }
}

// Mounts a fresh tmpfs of `size` bytes at `dir` in a mount namespace of the
// calling (child) process alone: as root directly, otherwise inside a user
// namespace of its own. False when the system allows neither.
bool MountSmallTmpfs(const std::string& dir, const std::string& size) {
  if (geteuid() != 0) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
    const auto put = [](const char* file, const std::string& text) {
      std::FILE* f = std::fopen(file, "w");
      if (f == nullptr) return false;
      const bool ok = std::fputs(text.c_str(), f) >= 0;
      return std::fclose(f) == 0 && ok;
    };
    if (!put("/proc/self/setgroups", "deny") ||
        !put("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
        !put("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
      return false;
    }
  } else if (unshare(CLONE_NEWNS) != 0) {
    return false;
  }
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

// A full disk (a 64 KiB tmpfs filled up) while the file grows past the space
// it holds: the old bytes stay.
TEST(SettingsFileWrite, ADiskFullKeepsTheOldContent) {
  TempDir dir;
  const std::string mount_point = (dir / "small").string();
  std::filesystem::create_directory(mount_point);
  // Almost one 4 KiB page, so that the new content needs a second one.
  const std::string old = "Folder = /old/\r\n[Mine]\r\nkept = " + std::string(4050, 'k') + "\r\n";
  const test::ChildEnd end = test::RunInChild([&] {
    if (!MountSmallTmpfs(mount_point, "64k")) return 77;
    const std::string path = mount_point + "/s.ini";
    WriteFileBytes(path, old);
    {
      // Fill the disk up.
      UniqueFd filler(::open((mount_point + "/filler").c_str(), O_WRONLY | O_CREAT, 0644));
      const std::string block(512, 'x');
      while (::write(filler.get(), block.data(), block.size()) > 0) {
      }
      if (errno != ENOSPC) return 3;
    }
    SettingsFile file;
    file.Open(path);
    file.WriteText(u"Sub folder", u"Basic-master\\QVX4179Basic\\");
    file.WriteNumber(u"MainX", 200);
    std::string err;
    if (file.Close(&err)) return 4;
    if (err != "the settings were not saved to '" + path + "': no space left on device") return 5;
    return ReadFileBytes(path) == old ? 0 : 1;
  });
  if (end.ExitedWith(77)) QVX_SKIP_OR_FAIL_IN_CI("no mount namespace for a small tmpfs here");
  EXPECT_TRUE(end.ExitedWith(0)) << "exit " << end.exit_status << ", signal " << end.signal;
}

// A file the reader takes can grow when its lines are written back in their
// normal form ("x" becomes "x = "); a rewrite that would pass the reader's
// limit keeps the old file and says so, so the next run still reads it.
TEST(SettingsFileWrite, NeverWritesAFileItWouldRefuseToRead) {
  const auto lines_of = [](size_t count, const char* line) {
    std::string text;
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
  };
  const std::string folder = "/home/u/qvx/";
  // What the window adds: the mark, the empty line, two entries.
  const size_t added =
      kBom.size() + 2 + std::string("MainX = 200\r\nFolder = \r\n").size() + folder.size();
  // Each "x\n" line is written back as the six bytes "x = \r\n".
  const size_t most = (kMaxSettingsFileBytes - added) / 6;
  const struct {
    const char* name;
    size_t lines;
    bool written;
  } cases[] = {
      {"well below the limit", 500, true},
      {"the largest that fits", most, true},
      {"one line more", most + 1, false},
      {"read at the limit, three times that written", kMaxSettingsFileBytes / 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = (dir / "s.ini").string();
    const std::string before = lines_of(c.lines, "x\n");
    ASSERT_LE(before.size(), kMaxSettingsFileBytes);
    WriteFileBytes(path, before);
    SettingsFile file;
    ASSERT_TRUE(file.Open(path));
    file.WriteNumber(u"MainX", 200);
    file.WriteText(u"Folder", FromUtf8(folder));
    std::string err;
    EXPECT_EQ(file.Close(&err), c.written);
    const std::string after = ReadFileBytes(path);
    if (c.written) {
      EXPECT_EQ(err, "");
      EXPECT_TRUE(after == kBom + "\r\n" + lines_of(c.lines, "x = \r\n") +
                               "MainX = 200\r\nFolder = " + folder + "\r\n");
      EXPECT_LE(after.size(), kMaxSettingsFileBytes);
    } else {
      EXPECT_EQ(err, "the settings were not saved to '" + path +
                         "': they would make it larger than 1 MiB");
      EXPECT_TRUE(after == before);
    }
    // Whatever happened, the next run reads the file.
    SettingsFile next;
    ASSERT_TRUE(next.OpenReadOnly(path, &err)) << err;
    EXPECT_EQ(next.ReadNumber(u"MainX", 7), c.written ? 200 : 7);
  }
}

// The file is rewritten in place: a symbolic link to it stays a link, and
// the file keeps its inode (so the lock held on it stays valid).
TEST(SettingsFileWrite, KeepsTheFileItselfAndALinkToIt) {
  TempDir dir;
  WriteFileBytes(dir / "real.ini", "MainX = 1\r\n");
  std::filesystem::create_symlink("real.ini", dir / "s.ini");
  struct stat before {};
  ASSERT_EQ(stat((dir / "real.ini").c_str(), &before), 0);

  SettingsFile file;
  ASSERT_TRUE(file.Open((dir / "s.ini").string()));
  file.WriteText(u"Folder", std::u16string(10000, u'x'));
  file.Close();

  EXPECT_TRUE(std::filesystem::is_symlink(dir / "s.ini"));
  struct stat after {};
  ASSERT_EQ(stat((dir / "real.ini").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(ReadFileBytes(dir / "real.ini"),
            kBom + "\r\nMainX = 1\r\nFolder = " + std::string(10000, 'x') + "\r\n");
}

// A second instance started while the first runs finds the file locked: it
// reads what was last stored and writes nothing at its end.
TEST(SettingsFileLock, SecondProcessReadsAndNeverWrites) {
  TempDir dir;
  const std::string path = (dir / "s.ini").string();
  WriteFileBytes(path, "MainX = 1\r\n");
  SettingsFile first;
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(test::IsLocked(path));

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SettingsFile second;
    const bool opened = second.Open(path);
    const bool read_ok = second.ReadNumber(u"MainX", 0) == 1;
    second.WriteNumber(u"MainX", 99);
    second.Close();
    _exit(opened && read_ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(path), "MainX = 1\r\n");

  first.WriteNumber(u"MainX", 2);
  first.Close();
  EXPECT_EQ(ReadFileBytes(path), kBom + "\r\nMainX = 2\r\n");
}

// Only "held by another process" makes a run read-only. A lock that fails
// for another reason (here ENOLCK, as some network file systems answer)
// leaves the run writable and says why.
TEST(SettingsFileLock, OnlyALockHeldElsewhereMakesTheRunReadOnly) {
  const struct {
    const char* name;
    SettingsFile::LockFunction lock;
    bool writable;
    int error;
  } cases[] = {
      {"held elsewhere", [](int, int) { return errno = EWOULDBLOCK, -1; }, false, 0},
      {"no locks on this file system", [](int, int) { return errno = ENOLCK, -1; }, true, ENOLCK},
      {"bad operation", [](int, int) { return errno = EINVAL, -1; }, true, EINVAL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = (dir / "s.ini").string();
    WriteFileBytes(path, "MainX = 1\r\n");
    SettingsFile file(c.lock);
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.LockError(), c.error);
    file.WriteNumber(u"MainX", 2);
    file.Close();
    EXPECT_EQ(ReadFileBytes(path), c.writable ? kBom + "\r\nMainX = 2\r\n" : "MainX = 1\r\n");
  }
  EXPECT_EQ(SettingsLockWarning(ENOLCK),
            u"The settings file could not be locked (No locks available): a second instance "
            u"started now could overwrite the settings.");
}

// The command-line front end reads the file beside a running window: it
// neither waits for the window's lock nor takes one, and writes nothing.
TEST(SettingsFileReadOnly, ReadsBesideTheWindowAndNeverWrites) {
  TempDir dir;
  const std::string path = (dir / "s.ini").string();
  WriteFileBytes(path, "MainX = 1\r\n[G]\r\nMainY = 5\r\n");

  SettingsFile reader;
  ASSERT_TRUE(reader.OpenReadOnly(path));
  EXPECT_FALSE(test::IsLocked(path)) << "the reader must not hold a lock";
  SettingsFile window;
  ASSERT_TRUE(window.Open(path));
  EXPECT_TRUE(test::IsLocked(path));
  SettingsFile reader_beside_window;
  ASSERT_TRUE(reader_beside_window.OpenReadOnly(path));
  EXPECT_EQ(reader_beside_window.ReadNumber(u"mainx", 0), 1);
  EXPECT_EQ(reader_beside_window.ReadNumber(u"MainY", 7), 7) << "grouped entries stay unseen";

  reader.WriteNumber(u"MainX", 99);
  reader.Close();
  reader_beside_window.WriteNumber(u"MainX", 98);
  reader_beside_window.Close();
  EXPECT_EQ(ReadFileBytes(path), "MainX = 1\r\n[G]\r\nMainY = 5\r\n");
  window.WriteNumber(u"MainX", 2);
  window.Close();
  EXPECT_EQ(ReadFileBytes(path), kBom + "\r\nMainX = 2\r\n[G]\r\nMainY = 5\r\n");
}

TEST(SettingsFileReadOnly, MissingOrNonRegularFileIsNeverCreated) {
  TempDir dir;
  std::filesystem::create_directory(dir / "folder.ini");
  for (const char* name : {"missing.ini", "folder.ini"}) {
    SettingsFile file;
    EXPECT_FALSE(file.OpenReadOnly((dir / name).string())) << name;
    EXPECT_EQ(file.ReadNumber(u"MainX", 7), 7) << name;
    file.WriteNumber(u"MainX", 1);
    file.Close();
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "missing.ini"));
  EXPECT_TRUE(std::filesystem::is_directory(dir / "folder.ini"));
}

// A file far larger than any settings file is neither read nor, at the end
// of the window's run, overwritten.
TEST(SettingsFileOpen, AFileFarTooLargeIsLeftAsItIs) {
  TempDir dir;
  const std::string path = (dir / "s.ini").string();
  const std::string bytes = "MainX = 5\r\n" + std::string(kMaxSettingsFileBytes, ';');
  WriteFileBytes(path, bytes);
  SettingsFile file;
  EXPECT_TRUE(file.Open(path));
  EXPECT_EQ(file.ReadNumber(u"MainX", 200), 200);
  file.WriteNumber(u"MainX", 7);
  file.Close();
  EXPECT_TRUE(ReadFileBytes(path) == bytes);
}

}  // namespace
}  // namespace qvx
