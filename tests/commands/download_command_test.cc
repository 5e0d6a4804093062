// The Download both front ends run: an archive from the local test server
// is fetched and unpacked into a base folder, its sources are read once,
// and the editors installed in a throwaway home follow the new list, while
// the user's own files beside them stay as they were.
#include "commands/download_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/text_codec.h"
#include "commands/editor_input.h"
#include "editors/editor_install.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/zip_writer.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;

// Both the base folder's files and the archive's entries use this prefix, so unpacking the new
// archive puts its sources where the old ones lie.
constexpr char kSub[] = "Basic-master/QVX4179Basic/";

// Each command becomes one comparison line in Commands.ino, while the version and the single
// function LEN$ stay fixed. Two calls with different commands therefore give source trees that
// differ in that one file.
std::vector<test::ZipEntry> Sources(const std::vector<std::string>& commands) {
  std::string text;
  for (const std::string& command : commands) text += "if (Param0 == \"" + command + "\") {}\n";
  return {test::File(std::string(kSub) + "QVX4179Basic.ino", "BasicVersion = \"QVX 1\";\n"),
          test::File(std::string(kSub) + "Commands.ino", text),
          test::File(std::string(kSub) + "Functions_and_var_management.ino",
                     "if (FunctionName == \"LEN$\") {}\n")};
}

// The environment variable `name` set to `value` for the test's life.
class ScopedEnv {
 public:
  // The pointer `name` is kept, not copied, so it must outlive the object; the fixture passes
  // string literals. The old value is copied, since the text getenv points to may not survive
  // setenv.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      // A variable that was absent is removed again, as one set to an empty text is not the same
      // as none.
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// What the command told its front end, in order.
class Recorder : public DownloadProgress {
 public:
  bool Transfer(const TransferProgress&) override {
    // A run of transfer reports leaves a single entry, so the recorded list does not depend on how
    // many pieces the archive arrives in. The check for an empty list comes first because back()
    // needs an element.
    if (calls.empty() || calls.back() != "transfer") calls.push_back("transfer");
    return !cancel_transfer;
  }
  void Fetched() override { calls.push_back("fetched"); }
  bool Unpacked(std::uint64_t) override {
    // Runs collapse here as in Transfer, but back() is read without a check for an empty list:
    // some earlier call must have been recorded by now.
    if (calls.back() != "unpacked") calls.push_back("unpacked");
    return true;
  }
  bool MayFollow() override {
    calls.push_back("may follow");
    return follow;
  }

  std::vector<std::string> calls;
  bool cancel_transfer = false;
  bool follow = true;
};

class DownloadCommandTest : public testing::Test {
 protected:
  // The environment is redirected in the initialiser list, before the body asks for the user's
  // folders, so Vim is installed into the throwaway home and not into that of whoever runs the
  // test.
  DownloadCommandTest()
      : home_("HOME", (dir_ / "home").string()),
        data_("XDG_DATA_HOME", (dir_ / "home/.local/share").string()),
        config_("XDG_CONFIG_HOME", (dir_ / "home/.config").string()) {
    fs::create_directories(dir_ / "home");
    for (const test::ZipEntry& file : Sources({"PRINT", "OLDWORD"})) {
      dir_.Write("base/" + file.name, file.data);
    }
    // The archive on the server has NEWWORD where the base folder has OLDWORD; PRINT is in both.
    // Exactly one keyword is new and one gone after a download.
    test::WriteZip((dir_ / "new.zip").string(), Sources({"PRINT", "NEWWORD"}));
    server_.Put("command.zip", ReadFileBytes(dir_ / "new.zip"));
    settings_.BaseFolder = FromUtf8((dir_ / "base").string()) + u"/";
    settings_.ArchiveUrl = FromUtf8(server_.Http() + "/files/command.zip");

    // Vim installed from the old sources, and files of the user's beside
    // install's and beside the sources.
    std::string err;
    EditorSetup setup;
    setup.folders = *UserFoldersFromEnvironment(&err);
    // The old list is read from the base folder through the same settings the command gets later,
    // so the installed Vim files start out with OLDWORD.
    CollectedKeywords old = CollectKeywords(SourceLayoutOf(settings_));
    setup.keywords = EditorInput(old.keywords);
    EXPECT_TRUE(InstallEditors({Editor::kVim}, setup).ok);
    // These files are written after the install, and each holds its own path, so a mix-up between
    // two of them would show as well as a loss.
    for (const char* file : kUsersFiles) dir_.Write(file, std::string("mine: ") + file);
  }

  std::string VimSyntax() const { return ReadFileBytes(dir_ / "home/.vim/syntax/qvxbasic.vim"); }

  void ExpectUsersFilesKept() const {
    for (const char* file : kUsersFiles) {
      EXPECT_EQ(ReadFileBytes(dir_ / file), std::string("mine: ") + file);
    }
  }

  // Two lie beside Vim's installed files and two in the base folder; mine.ino even sits among the
  // unpacked sources, with their extension but under a name the archive does not hold.
  static constexpr const char* kUsersFiles[] = {"home/.vim/syntax/mine.vim", "home/.vimrc",
                                                "base/notes.txt",
                                                "base/Basic-master/QVX4179Basic/mine.ino"};

  // Must stay the first member: the ScopedEnv initialisers use its path, and since members are
  // destroyed in reverse order, the environment is restored before the folder goes.
  test::TempDir dir_;
  ScopedEnv home_, data_, config_;
  test::TestServer& server_ = test::TestServer::Get();
  Settings settings_;
  DownloadCommandOptions options_;
  Recorder progress_;
};

TEST_F(DownloadCommandTest, DownloadsReadsTheSourcesOnceAndTheInstalledEditorFollows) {
  // Without this check the later search that finds no OLDWORD would also pass if the word had
  // never been installed.
  ASSERT_NE(VimSyntax().find("OLDWORD"), std::string::npos);
  const DownloadCommandResult result = RunDownloadCommand(settings_, options_, progress_);
  ASSERT_TRUE(result.download.ok()) << result.download.reason;
  EXPECT_EQ(progress_.calls,
            (std::vector<std::string>{"transfer", "fetched", "unpacked", "may follow"}));
  EXPECT_EQ(EditorInput(result.keywords.keywords).commands,
            (std::vector<std::u16string>{u"PRINT", u"NEWWORD"}));
  EXPECT_EQ(result.follow_outcome, FollowOutcome::kDone);
  EXPECT_EQ(result.follow.updated, std::vector<std::string>{"vim"});
  // PRINT is in both lists and is not counted, which leaves NEWWORD as the one new keyword and
  // OLDWORD as the one gone.
  EXPECT_EQ(result.follow_line, "editors updated: Vim (1 keyword new: NEWWORD; 1 gone: OLDWORD)");
  EXPECT_NE(VimSyntax().find("NEWWORD"), std::string::npos);
  EXPECT_EQ(VimSyntax().find("OLDWORD"), std::string::npos);
  ExpectUsersFilesKept();
}

TEST_F(DownloadCommandTest, AStopBeforeTheFollowKeepsTheEditorsAsTheyWere) {
  const std::string before = VimSyntax();
  // Only the answer to MayFollow changes, so the download itself still succeeds and just the
  // editors' update is left out.
  progress_.follow = false;
  const DownloadCommandResult result = RunDownloadCommand(settings_, options_, progress_);
  ASSERT_TRUE(result.download.ok()) << result.download.reason;
  EXPECT_EQ(result.follow_outcome, FollowOutcome::kStopped);
  EXPECT_EQ(result.follow_line, "");
  EXPECT_EQ(VimSyntax(), before);
  ExpectUsersFilesKept();
}

// A download that fails or is cancelled reads no source and leaves the
// editors alone; the cause is typed.
TEST_F(DownloadCommandTest, AFailedOrCancelledDownloadEndsThere) {
  const std::string before = VimSyntax();
  const struct {
    const char* what;
    std::string url;
    bool cancel;
    FailureCause cause;
  } cases[] = {
      {"error answer", server_.Http() + "/missing", false, FailureCause::kHttpStatus},
      {"cancel", server_.Http() + "/slow/command.zip?chunk=64&pause=0.05", true,
       FailureCause::kCancelled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.ArchiveUrl = FromUtf8(c.url);
    // With the flag set, Transfer returns false from its first call on, which ends the second case
    // as cancelled; the first fails on the server's answer instead.
    progress_.cancel_transfer = c.cancel;
    // One recorder serves both cases, so the calls of the first must not count in the second.
    progress_.calls.clear();
    const DownloadCommandResult result = RunDownloadCommand(settings_, options_, progress_);
    EXPECT_FALSE(result.download.ok());
    EXPECT_EQ(result.download.failure.cause, c.cause);
    EXPECT_EQ(result.download.cancelled(), c.cancel);
    EXPECT_EQ(result.keywords.sources_read, 0u) << "no source is read";
    EXPECT_EQ(result.follow_outcome, FollowOutcome::kNotRun);
    EXPECT_EQ(std::count(progress_.calls.begin(), progress_.calls.end(), "may follow"), 0);
    EXPECT_EQ(VimSyntax(), before);
  }
  ExpectUsersFilesKept();
}

}  // namespace
}  // namespace qvx
