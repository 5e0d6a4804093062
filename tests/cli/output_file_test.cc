// Where qvxkeywords-cli puts its result: -o onto devices, FIFOs, links and
// long names, names that are not UTF-8, and text from the sources shown on a
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/file_io.h"
#include "cli/write_output.h"
#include "cli_process.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::Names;
using test::OneErrorLine;
using test::ReadFileBytes;
using test::RunCli;
using test::TempDir;

// Sources with a colour escape (ESC) and a C1 control (byte 0x9D, which
// Windows-1252 leaves undefined, decodes as U+009D).
class OutputTest : public testing::Test {
 protected:
  void SetUp() override {
    cwd_.Write("base/Basic-master/QVX4179Basic/Commands.ino",
               "Param0 == \"x\x1b[31m\"\nParam0 == \"PRINT\"\nParam0 == \"y\x9d\"\n");
    cwd_.Write("out/.keep", "");
  }
  std::vector<std::string> Sort(const std::string& output) const {
    return {"-q", "--folder", (cwd_ / "base").string(), "sort", "-o", output};
  }

  TempDir cwd_;
};

// Sort's bytes: code-unit order, UTF-8, CR LF between lines.
constexpr char kSorted[] = "PRINT\r\nx\x1b[31m\r\ny\xC2\x9D";

TEST_F(OutputTest, OntoLinksAndLongNamesTheResultLandsAtTheFileTheNameLeadsTo) {
  const fs::path out = cwd_ / "out";
  const std::string long_name(250, 'n');
  fs::create_symlink("later.txt", out / "dangling");
  fs::create_symlink("dangling", out / "chain");  // a link to the dangling link
  test::WriteFileBytes(out / "old.txt", "OLD");
  fs::create_symlink(out / "old.txt", out / "to-old");
  const struct {
    const char* name;
    std::string argument;
    fs::path written;  // where the bytes must be
  } cases[] = {
      {"250-byte name", (out / long_name).string(), out / long_name},
      {"link to a file", (out / "to-old").string(), out / "old.txt"},
      {"dangling link", (out / "dangling").string(), out / "later.txt"},
      {"link to a dangling link", (out / "chain").string(), out / "later.txt"},
  };
  for (const auto& c : cases) {
    fs::remove(out / "later.txt");
    const CliRun run = RunCli(Sort(c.argument), cwd_.path());
    EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    EXPECT_EQ(run.err, "") << c.name;
    EXPECT_EQ(ReadFileBytes(c.written), kSorted) << c.name;
  }
  for (const char* link : {"dangling", "chain", "to-old"}) {
    EXPECT_TRUE(fs::is_symlink(out / link)) << link;
  }
  EXPECT_EQ(Names(out), (std::vector<std::string>{".keep", "chain", "dangling", "later.txt",
                                                  long_name, "old.txt", "to-old"}));
}

// A device takes the bytes itself and stays a device; a full one fails the
// command. Made here with mknod, as the system's /dev/null and /dev/full.
TEST_F(OutputTest, OntoADeviceTheBytesGoIntoIt) {
  const fs::path null_device = cwd_ / "out" / "null";
  const fs::path full_device = cwd_ / "out" / "full";
  if (mknod(null_device.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0 ||
      mknod(full_device.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
    const int error = errno;
    QVX_SKIP_OR_FAIL_IN_CI("cannot make device nodes here: " << std::strerror(error));
  }
  fs::create_symlink("full", cwd_ / "out" / "to-full");
  const struct {
    fs::path target;
    int status;
  } cases[] = {{null_device, 0}, {full_device, 1}, {cwd_ / "out" / "to-full", 1}};
  for (const auto& c : cases) {
    const CliRun run = RunCli(Sort(c.target.string()), cwd_.path());
    EXPECT_EQ(run.status, c.status) << c.target << ": " << run.err;
    if (c.status != 0) {
      EXPECT_TRUE(OneErrorLine(run)) << run.err;
      EXPECT_NE(run.err.find("no space left on device"), std::string::npos) << run.err;
    }
  }
  for (const fs::path& device : {null_device, full_device}) {
    struct stat info {};
    ASSERT_EQ(lstat(device.c_str(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << device;
  }
  EXPECT_TRUE(fs::is_symlink(cwd_ / "out" / "to-full"));
  EXPECT_EQ(Names(cwd_ / "out"), (std::vector<std::string>{".keep", "full", "null", "to-full"}));
}

TEST_F(OutputTest, IntoAFifoTheBytesGoToItsReader) {
  const fs::path fifo = cwd_ / "out" / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // Open for reading first (without waiting for a writer), so that the
  // program's open for writing finds a reader; the result fits the pipe.
  UniqueFd reader(open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(reader.valid());
  const CliRun run = RunCli(Sort(fifo.string()), cwd_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  char buffer[256];
  const ssize_t n = read(reader.get(), buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), kSorted);
  EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
  EXPECT_EQ(Names(cwd_ / "out"), (std::vector<std::string>{".keep", "fifo"}));
}

// A name is used with its bytes as given, or refused: never another file.
TEST_F(OutputTest, NamesThatWouldReachAnotherFileAreRefused) {
  const std::string base = (cwd_ / "base").string();
  const struct {
    const char* name;
    std::vector<std::string> arguments;
  } cases[] = {
      {"-o not UTF-8", {"--folder", base, "sort", "-o", "out/x\xff.txt"}},
      {"--folder not UTF-8", {"--folder", base + "\xe9", "sort"}},
      {"overlong UTF-8", {"--folder", base, "sort", "-o", "out/\xc0\xaf"}},
      {"--folder with a backslash", {"--folder", "out\\base", "sort"}},
      {"diff with a backslash", {"diff", "base", "out\\x.zip"}},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments, cwd_.path());
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_TRUE(OneErrorLine(run)) << c.name << ": " << run.err;
    EXPECT_EQ(run.out, "") << c.name;
  }
  EXPECT_EQ(Names(cwd_ / "out"), std::vector<std::string>{".keep"});

  // Bytes that are UTF-8 but no Latin letters land under exactly that name.
  const CliRun run = RunCli(Sort("out/\xe2\x80\x8b\xf0\x9f\x98\x80"), cwd_.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFileBytes(cwd_ / "out" / "\xe2\x80\x8b\xf0\x9f\x98\x80"), kSorted);
}

// On a terminal control characters from the sources are spelled out; in a
// pipe and with -o the bytes stay as they are.
TEST_F(OutputTest, ControlCharactersAreEscapedOnATerminalOnly) {
  const std::vector<std::string> list{"-q", "--folder", (cwd_ / "base").string(), "list"};
  const CliRun shown = RunCli(list, cwd_.path(), /*terminal=*/true);
  EXPECT_EQ(shown.status, 0);
  // The terminal turns each line feed into CR LF.
  EXPECT_EQ(shown.out, "x\\x1b[31m\r\nPRINT\r\ny\\u009d\r\n");

  const CliRun piped = RunCli(list, cwd_.path());
  EXPECT_EQ(piped.out, "x\x1b[31m\nPRINT\ny\xC2\x9D\n");
  const CliRun written = RunCli(Sort("out/sorted"), cwd_.path(), /*terminal=*/true);
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(ReadFileBytes(cwd_ / "out" / "sorted"), kSorted);
}

TEST(EscapeControls, SpellsOutControlsAndKeepsLineEnds) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"a\r\nb\n", "a\r\nb\n"},
      {"a\rb\r", "a\\x0db\\x0d"},
      {std::string("\0\t\x1b\x7f", 4), "\\x00\\x09\\x1b\\x7f"},
      {"\xc2\x80\xc2\x9b\xc2\x9f", "\\u0080\\u009b\\u009f"},
      {"\xc2\xa0\xc3\xa9\xe2\x80\xba", "\xc2\xa0\xc3\xa9\xe2\x80\xba"},  // NBSP, é, › stay
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeControls(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace qvx
