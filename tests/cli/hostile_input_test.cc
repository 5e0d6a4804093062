// qvxkeywords-cli against hostile input: sources built to hold millions of
// keywords and a settings file far too large end in one clear line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli_process.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::CliRun;
using test::OneErrorLine;
using test::RunCli;

// 1,200,000 keywords: past the 1,000,000 kept.
std::string KeywordBomb() {
  std::string text;
  for (int i = 0; i < 1'200'000; ++i) text += "Param0 ==\"A\"\n";
  return text;
}

TEST(HostileInput, AKeywordBombFailsWithOneLineAndListsNothing) {
  test::TempDir cwd;
  const std::string bomb = KeywordBomb();
  cwd.Write("base/Basic-master/QVX4179Basic/Commands.ino", bomb);
  cwd.Write("small/Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"A\"");
  test::WriteZip((cwd / "bomb.zip").string(),
                 {test::File("Basic-master/QVX4179Basic/Commands.ino", bomb)});
  const struct {
    std::vector<std::string> arguments;
    int status;
  } cases[] = {
      {{"-q", "--folder", "base", "list"}, 1},
      {{"-q", "--folder", "base", "sort", "-o", "out.txt"}, 1},
      {{"-q", "diff", "small", "bomb.zip"}, 2},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments, cwd.path());
    EXPECT_EQ(run.status, c.status) << c.arguments.back();
    EXPECT_TRUE(OneErrorLine(run)) << run.err;
    EXPECT_NE(run.err.find("more than 1,000,000 keywords"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  EXPECT_FALSE(fs::exists(cwd / "out.txt"));
}

TEST(HostileInput, ASettingsFileFarTooLargeIsRefused) {
  test::TempDir cwd;
  cwd.Write("base/Basic-master/QVX4179Basic/Commands.ino", "Param0 == \"A\"");
  // Sparse: 1 MiB and one byte without writing them.
  for (const char* name : {"big.ini", "QVXbasic.ini"}) {
    cwd.Write(name, "Folder = base/\r\n");
    fs::resize_file(cwd / name, (1 << 20) + 1);
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--settings", "big.ini", "list"},
        std::vector<std::string>{"list"}}) {
    const CliRun run = RunCli(arguments, cwd.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(OneErrorLine(run)) << run.err;
    EXPECT_NE(run.err.find("larger than 1 MiB"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  // One byte less is still read.
  fs::resize_file(cwd / "QVXbasic.ini", 1 << 20);
  const CliRun run = RunCli({"list"}, cwd.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "A\n");
}

// A download through the command line: an archive entry named like the
// settings file it read never replaces it, and a reply that is no archive
// fails with status 1 and keeps the last good archive.
TEST(HostileInput, DownloadKeepsTheSettingsFileAndTheLastGoodArchive) {
  test::TestServer& server = test::TestServer::Get();
  test::TempDir cwd;
  test::WriteZip(
      (cwd / "served.zip").string(),
      {test::File("QVXbasic.ini", "Folder = /elsewhere/\r\n"),
       test::File("my.ini", "HTTP file = http://evil.example/\r\n"), test::File("new.txt", "new")});
  server.Put("settings.zip", test::ReadFileBytes(cwd / "served.zip"));
  server.Put("page.html", "<html><body>Not an archive</body></html>");
  const std::string settings = "Folder = base/\r\n";
  cwd.Write("base/QVXbasic.ini", settings);
  cwd.Write("base/my.ini", settings);
  cwd.Write("base/QVXmaster.zip", "the last good archive");
  const struct {
    std::vector<std::string> arguments;
    int status;
    const char* err;  // a part of standard error; nullptr: none
  } cases[] = {
      {{"-q", "--settings", "base/my.ini", "--url", server.Http() + "/files/page.html", "download"},
       1,
       "download failed: not a ZIP archive"},
      {{"-q", "--settings", "base/my.ini", "--url", server.Http() + "/files/settings.zip",
        "download"},
       0,
       nullptr},
  };
  for (const auto& c : cases) {
    const CliRun run = RunCli(c.arguments, cwd.path());
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.err != nullptr) {
      EXPECT_TRUE(OneErrorLine(run)) << run.err;
      EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
      EXPECT_EQ(test::ReadFileBytes(cwd / "base/QVXmaster.zip"), "the last good archive");
    } else {
      EXPECT_EQ(run.err, "");
    }
    EXPECT_EQ(test::ReadFileBytes(cwd / "base/my.ini"), settings);
  }
  // The settings file it read is kept; another file of that name is not.
  EXPECT_EQ(test::ReadFileBytes(cwd / "base/new.txt"), "new");
  EXPECT_EQ(test::ReadFileBytes(cwd / "base/QVXbasic.ini"), "Folder = /elsewhere/\r\n");
}

}  // namespace
}  // namespace qvx
