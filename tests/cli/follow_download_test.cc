// Editors installed in a throwaway home follow a download of a new archive
// from the local test server: their files hold the new keywords, as an
// install would write them, one line on standard error says so, the
// --no-follow choice is kept, and a failed update leaves an editor's files
// whole and the download a success.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "cli_process.h"
#include "commands/download_command.h"
#include "support/full_disk.h"
#include "support/installed_home.h"
#include "support/skip.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

constexpr char kSub[] = "Basic-master/QVX4179Basic/";

struct Sources {
  std::vector<std::string> commands, functions;
};

std::vector<test::ZipEntry> SourceFiles(const Sources& sources) {
  std::string commands, functions;
  for (const std::string& c : sources.commands) commands += "if (Param0 == \"" + c + "\") {}\n";
  for (const std::string& f : sources.functions) {
    functions += "if (FunctionName == \"" + f + "\") {}\n";
  }
  return {test::File(std::string(kSub) + "QVX4179Basic.ino", "BasicVersion = \"QVX 1\";\n"),
          test::File(std::string(kSub) + "Commands.ino", commands),
          test::File(std::string(kSub) + "Functions_and_var_management.ino", functions)};
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Whether `text` names `word`, in any case (Geany's lexer takes its
// keywords in lower case).
bool Names(std::string text, const std::string& lower_word) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text.find(lower_word) != std::string::npos;
}

// The environment variable `name` set to `value` for the test's life.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class FollowDownloadTest : public testing::Test {
 protected:
  // The old sources below base/, and the archive of the new ones served.
  FollowDownloadTest()
      : home_("HOME", (dir_ / "home").string()),
        data_("XDG_DATA_HOME", (dir_ / "home/.local/share").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "home/.config").string()) {
    fs::create_directories(dir_ / "home");
    for (const test::ZipEntry& file : SourceFiles(kOld)) dir_.Write("base/" + file.name, file.data);
    test::WriteZip((dir_ / "new.zip").string(), SourceFiles(kNew));
    server_.Put("follow.zip", Read(dir_ / "new.zip"));
  }

  test::CliRun Cli(std::vector<std::string> arguments) {
    arguments.push_back("--folder");
    arguments.push_back((dir_ / "base").string());
    return test::RunCli(arguments, dir_.path());
  }

  test::CliRun Download() {
    return Cli({"download", "-q", "--url", server_.Http() + "/files/follow.zip"});
  }

  fs::path Home(const std::string& relative) const { return dir_ / "home" / relative; }

  const Sources kOld{{"PRINT", "GOTO", "OLDWORD"}, {"LEN$"}};
  const Sources kNew{{"PRINT", "GOTO", "NEWWORD"}, {"LEN$", "NEWFUNC"}};
  // One whole file of each editor's that holds the keywords.
  const std::string kVimSyntax = ".vim/syntax/qvxbasic.vim";
  const std::string kVimTags = ".vim/ftplugin/qvxbasic.tags";
  const std::string kKateSyntax = ".local/share/org.kde.syntax-highlighting/syntax/qvxbasic.xml";
  const std::string kGeanyFiletype = ".config/geany/filedefs/filetypes.QVXBasic.conf";

  test::TempDir dir_;
  ScopedEnv home_, data_, config_;
  test::TestServer& server_ = test::TestServer::Get();
};

TEST_F(FollowDownloadTest, InstalledEditorsGetTheNewKeywordsAsInstallWouldWriteThem) {
  const test::CliRun install =
      Cli({"install", "vim", "kate", "geany", "--extension", "qvx", "--case-sensitive"});
  ASSERT_EQ(install.status, 0) << install.out << install.err;
  for (const std::string& file : {kVimSyntax, kKateSyntax, kGeanyFiletype}) {
    ASSERT_TRUE(Names(Read(Home(file)), "oldword")) << file;
  }

  const test::CliRun download = Download();
  EXPECT_EQ(download.status, 0) << download.err;
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors updated: Vim, Kate, Geany "
            "(2 keywords new: NEWFUNC, NEWWORD; 1 gone: OLDWORD)\n");
  for (const std::string& file : {kVimSyntax, kVimTags, kKateSyntax, kGeanyFiletype}) {
    const std::string text = Read(Home(file));
    EXPECT_TRUE(Names(text, "newword")) << file;
    EXPECT_FALSE(Names(text, "oldword")) << file;
  }
  // With the extension and case install was given: an install of the new
  // tree now has nothing to change.
  const test::CliRun again = Cli(
      {"install", "vim", "kate", "geany", "--extension", "qvx", "--case-sensitive", "--dry-run"});
  EXPECT_EQ(again.status, 0) << again.out;
  for (const char* change : {"would write", "would replace", "would add"}) {
    EXPECT_EQ(again.out.find(change), std::string::npos) << again.out;
  }

  // The same archive again changes nothing, and says nothing.
  const test::CliRun same = Download();
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.err, "");
}

TEST_F(FollowDownloadTest, NothingInstalledSaysNothing) {
  const test::CliRun download = Download();
  EXPECT_EQ(download.status, 0);
  EXPECT_EQ(download.err, "");
  EXPECT_FALSE(fs::exists(Home(".local/share/qvxkeywords"))) << "no record is made";
}

TEST_F(FollowDownloadTest, AnEditorWhoseFilesTheUserTookAwayIsNotBroughtBack) {
  ASSERT_EQ(Cli({"install", "vim"}).status, 0);
  fs::remove_all(Home(".vim"));
  const test::CliRun download = Download();
  EXPECT_EQ(download.status, 0);
  EXPECT_EQ(download.err, "");
  EXPECT_FALSE(fs::exists(Home(".vim")));
}

TEST_F(FollowDownloadTest, NoFollowIsKeptUntilAnInstallWithoutIt) {
  ASSERT_EQ(Cli({"install", "vim", "kate", "--no-follow"}).status, 0);
  ASSERT_EQ(Cli({"install", "kate"}).status, 0) << "kate opts back in";
  const std::string vim_before = Read(Home(kVimSyntax));

  const test::CliRun download = Download();
  EXPECT_EQ(download.status, 0);
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors updated: Kate "
            "(2 keywords new: NEWFUNC, NEWWORD; 1 gone: OLDWORD)\n");
  EXPECT_EQ(Read(Home(kVimSyntax)), vim_before);
  EXPECT_NE(Read(Home(kKateSyntax)).find("NEWWORD"), std::string::npos);

  const test::CliRun wrong = Cli({"uninstall", "vim", "--no-follow"});
  EXPECT_EQ(wrong.status, 2) << wrong.err;
}

TEST_F(FollowDownloadTest, AFileTheUserChangedKeepsThatEditorWholeAndTheDownloadASuccess) {
  ASSERT_EQ(Cli({"install", "vim", "kate"}).status, 0);
  std::ofstream(Home(kVimSyntax), std::ios::app) << "\" my own line\n";
  const std::string vim_syntax = Read(Home(kVimSyntax));
  const std::string vim_tags = Read(Home(kVimTags));

  const test::CliRun download = Download();
  EXPECT_EQ(download.status, 0);
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors updated: Kate "
            "(2 keywords new: NEWFUNC, NEWWORD; 1 gone: OLDWORD); not updated: Vim (left "
            "~/.vim/syntax/qvxbasic.vim alone: it was changed after install wrote it "
            "(qvxkeywords-cli install --force replaces it))\n");
  EXPECT_EQ(Read(Home(kVimSyntax)), vim_syntax);
  EXPECT_EQ(Read(Home(kVimTags)), vim_tags) << "vim's other files stay with the old list";
  EXPECT_NE(Read(Home(kKateSyntax)).find("NEWWORD"), std::string::npos);
}

TEST_F(FollowDownloadTest, AFileThatCannotBeWrittenPutsTheEditorBackWhole) {
  // Geany's tags on a full disk of their own: its filetype, written first,
  // takes the new list, its tags file can't, so the filetype goes back.
  test::FullDisk disk(Home(".config/geany/tags"), 1 << 20);
  if (!disk.ok()) QVX_SKIP_OR_FAIL_IN_CI(disk.why());
  ASSERT_EQ(Cli({"install", "geany", "vim"}).status, 0);
  const std::string filetype = Read(Home(kGeanyFiletype));
  const std::string tags = Read(Home(".config/geany/tags/qvxbasic.bas.tags"));
  disk.Fill();

  const test::CliRun download = Download();
  disk.Free();
  EXPECT_EQ(download.status, 0);
  EXPECT_EQ(download.err.rfind("qvxkeywords-cli: editors updated: Vim (2 keywords new: "
                               "NEWFUNC, NEWWORD; 1 gone: OLDWORD); not updated: Geany (cannot "
                               "write ~/.config/geany/tags/qvxbasic.bas.tags: ",
                               0),
            0u)
      << download.err;
  // The real reason, and no claim that the kept files could not be put back.
  EXPECT_NE(download.err.find(": no space left on device"), std::string::npos) << download.err;
  EXPECT_EQ(download.err.find("could not all be put back"), std::string::npos) << download.err;
  EXPECT_EQ(download.err.find("summary"), std::string::npos) << download.err;
  EXPECT_EQ(Read(Home(kGeanyFiletype)), filetype);
  EXPECT_EQ(Read(Home(".config/geany/tags/qvxbasic.bas.tags")), tags);
  EXPECT_TRUE(Names(Read(Home(kVimSyntax)), "newword"));
}

// A Download without a front end of its own: it only goes on.
class GoOn : public DownloadProgress {
 public:
  bool Transfer(const TransferProgress&) override { return true; }
  void Fetched() override {}
  bool Unpacked(std::uint64_t) override { return true; }
};

// The command line runs the one Download command: for the same download
// into a twin base folder and home, it says what the command's follow line
// says, and Vim follows alike.
TEST(CliDownloadCommand, SaysWhatTheDownloadCommandGives) {
  test::TempDir dir;
  test::TestServer& server = test::TestServer::Get();
  test::WriteZip((dir / "new.zip").string(), test::SourcesWith({"PRINT", "NEWWORD"}));
  server.Put("cli-twin.zip", Read(dir / "new.zip"));
  const std::string url = server.Http() + "/files/cli-twin.zip";
  test::InstalledHome command_side(dir / "command", {"PRINT", "OLDWORD"});
  test::InstalledHome cli_side(dir / "cli", {"PRINT", "OLDWORD"});
  ASSERT_TRUE(command_side.installed() && cli_side.installed());

  command_side.Enter();
  Settings settings;
  settings.BaseFolder = command_side.BaseFolder();
  settings.ArchiveUrl = FromUtf8(url);
  GoOn go_on;
  const DownloadCommandResult result = RunDownloadCommand(settings, {}, go_on);
  ASSERT_TRUE(result.download.ok()) << result.download.reason;
  ASSERT_NE(result.follow_line, "");

  cli_side.Enter();
  const test::CliRun run = test::RunCli(
      {"download", "-q", "--url", url, "--folder", (dir / "cli/base").string()}, dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "qvxkeywords-cli: " + result.follow_line + "\n");
  EXPECT_NE(cli_side.VimSyntax().find("NEWWORD"), std::string::npos);
  EXPECT_EQ(cli_side.VimSyntax(), command_side.VimSyntax());
}

// A download into a folder the editors were not installed from leaves
// every installed file as it was, and one line says so.
TEST_F(FollowDownloadTest, ADownloadIntoAnotherFolderLeavesTheEditorsAlone) {
  ASSERT_EQ(Cli({"install", "vim", "neovim"}).status, 0);
  fs::create_directories(dir_ / "other" / kSub);  // the archive holds no folder entries
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home")) {
    if (entry.is_regular_file()) before[entry.path()] = Read(entry.path());
  }
  const test::CliRun download =
      test::RunCli({"download", "-q", "--url", server_.Http() + "/files/follow.zip", "--folder",
                    (dir_ / "other").string()},
                   dir_.path());
  EXPECT_EQ(download.status, 0) << download.err << download.out;
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors left as they are: Vim, Neovim (installed from " +
                (dir_ / "base").string() + ", not from this folder)\n");
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(dir_ / "home")) {
    if (entry.is_regular_file()) after[entry.path()] = Read(entry.path());
  }
  EXPECT_EQ(after, before);
}

// What changed is counted against the list the editors hold, not against
// the folder's list before the download, which the user may have changed.
TEST_F(FollowDownloadTest, CountsAreAgainstWhatTheEditorsHold) {
  ASSERT_EQ(Cli({"install", "vim"}).status, 0);
  Sources changed = kOld;
  changed.commands.push_back("HANDWORD");
  for (const test::ZipEntry& file : SourceFiles(changed))
    dir_.Write("base/" + file.name, file.data);
  const test::CliRun download = Download();
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors updated: Vim "
            "(2 keywords new: NEWFUNC, NEWWORD; 1 gone: OLDWORD)\n");
}

// Without --folder and without a settings file, the folder install was run
// on is the one the commands use.
TEST_F(FollowDownloadTest, WithoutFolderTheInstalledFolderIsUsed) {
  ASSERT_EQ(Cli({"install", "vim"}).status, 0);
  fs::create_directories(dir_ / "elsewhere");
  const test::CliRun download = test::RunCli(
      {"download", "-q", "--url", server_.Http() + "/files/follow.zip"}, dir_ / "elsewhere");
  EXPECT_EQ(download.status, 0) << download.err;
  EXPECT_EQ(download.err,
            "qvxkeywords-cli: editors updated: Vim "
            "(2 keywords new: NEWFUNC, NEWWORD; 1 gone: OLDWORD)\n");
  EXPECT_FALSE(fs::exists(dir_ / "elsewhere/QVXmaster.zip"));
  EXPECT_TRUE(fs::exists(dir_ / "base/QVXmaster.zip"));
}

// The download's sweep takes only a leftover of the program's exact
// temporary name, in the base folder and the tree it writes into.
TEST_F(FollowDownloadTest, TheDownloadSweepsOnlyItsOwnLeftovers) {
  const char* const near_misses[] = {".qvx-todo12",
                                     ".qvx-my.txt",
                                     ".QVXmaster.zip-backup",
                                     ".QVXmaster.zip-AbC123",
                                     ".qvxkeywords-partial-0123456789ABCDEF",
                                     ".qvxkeywords-partial-0123456789abcdef0"};
  const std::string tree = std::string("base/") + kSub;
  for (const std::string& folder : {std::string("base/"), tree}) {
    for (const char* name : near_misses) dir_.Write(folder + name, "mine");
    dir_.Write(folder + ".qvxkeywords-partial-0123456789abcdef", "left by a killed run");
  }
  EXPECT_EQ(Download().status, 0);
  for (const std::string& folder : {std::string("base/"), tree}) {
    for (const char* name : near_misses) {
      EXPECT_EQ(Read(dir_ / folder / name), "mine") << folder << name;
    }
    EXPECT_FALSE(fs::exists(dir_ / folder / ".qvxkeywords-partial-0123456789abcdef")) << folder;
  }
}

}  // namespace
}  // namespace qvx
