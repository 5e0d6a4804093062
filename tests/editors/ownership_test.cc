// What install, follow and uninstall may touch: only what they wrote. The
// leftovers of a killed run are taken by their exact name alone, a record
// that is not whole stops everything, special files and write-protected
// ones are left with one line, and linked dotfiles are written through
// their links.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/file_io.h"
#include "editors/editor_install.h"
#include "editors/install_record.h"
#include "support/child_process.h"
#include "support/full_disk.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Every folder, file, link and FIFO below `root` with its bytes and mode,
// so two snapshots are equal only when nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    struct stat info {};
    ::lstat(entry.path().c_str(), &info);
    const std::string mode = " " + std::to_string(info.st_mode);
    if (entry.is_symlink()) {
      out[name + "@"] = fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[name + "/"] = mode;
    } else if (entry.is_regular_file()) {
      out[name] = test::ReadFileBytes(entry.path()) + mode;
    } else {
      out[name + "|"] = mode;
    }
  }
  return out;
}

bool Said(const InstallReport& report, const std::string& line) {
  return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
}

class OwnershipTest : public ::testing::Test {
 protected:
  OwnershipTest() {
    const std::string home = (dir_ / "home").string();
    fs::create_directory(home);
    setup_.folders = {home, home + "/.local/share", home + "/.config", home + "/.wine", "tester",
                      ""};
    setup_.keywords.version = u"v2";
    setup_.keywords.commands = {u"PRINT", u"GOTO"};
    setup_.keywords.functions = {u"MID$"};
    setup_.lsp_command = {"/usr/bin/qvxkeywords-cli", "--folder", "/home/tester/qvx", "lsp"};
  }

  fs::path Home() const { return setup_.folders.home; }
  fs::path Record() const { return Home() / ".local/share/qvxkeywords/installed"; }

  // Runs `body` in a child that an alarm ends, so a hang fails the test.
  static int InChild(const std::function<int()>& body) {
    const test::ChildEnd end = test::RunInChild([&] {
      ::alarm(60);
      return body();
    });
    EXPECT_EQ(end.signal, 0) << "it hung or crashed";
    return end.exit_status;
  }

  test::TempDir dir_;
  EditorSetup setup_;
};

// Names close to the program's temporary name, and the user's files of
// those names, in the folders install writes into, the folder of its record
// and a folder it does not touch: each survives install and uninstall; only
// a leftover of exactly the program's name that no process holds goes.
TEST_F(OwnershipTest, SweepsTakeOnlyTheProgramsOwnLeftovers) {
  const char* const near_misses[] = {
      ".qvx-notes1",
      ".qvx-my.txt",
      ".qvx-AbC123",
      ".QVXmaster.zip-backup",
      ".qvxkeywords-partial-0123456789abcde",    // one short
      ".qvxkeywords-partial-0123456789abcdef0",  // one more
      ".qvxkeywords-partial-0123456789ABCDEF",   // capitals
      ".qvxkeywords-partial-0123456789abcdeg",   // a letter past f
      "qvxkeywords-partial-0123456789abcdef",    // no dot
      ".qvxkeywords-partial-0123456789abcde.",
  };
  const char* const folders[] = {".vim/syntax", ".config/helix", ".local/share/qvxkeywords",
                                 ".config/geany"};
  for (const char* folder : folders) {
    for (const char* name : near_misses) dir_.Write(fs::path("home") / folder / name, "mine");
  }
  const char* const leftover = ".qvxkeywords-partial-0123456789abcdef";
  dir_.Write(fs::path("home/.vim/syntax") / leftover, "left by a killed run");
  dir_.Write(fs::path("home/.local/share/qvxkeywords") / leftover, "left by a killed run");
  // One of the program's name that a running process holds stays.
  const fs::path held = dir_.Write(fs::path("home/.config/helix") / leftover, "being written");
  const UniqueFd holder(::open(held.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX), 0);

  auto expect_kept = [&](const char* when) {
    for (const char* folder : folders) {
      for (const char* name : near_misses) {
        EXPECT_EQ(test::ReadFileBytes(Home() / folder / name), "mine")
            << when << ": " << folder << "/" << name;
      }
    }
    EXPECT_TRUE(fs::exists(held)) << when;
  };
  // Nothing installed: uninstall removes nothing and says nothing of a
  // record.
  const InstallReport nothing = UninstallEditors({}, setup_);
  EXPECT_TRUE(nothing.ok);
  EXPECT_TRUE(nothing.lines.empty()) << ::testing::PrintToString(nothing.lines);
  expect_kept("uninstall of nothing");
  EXPECT_TRUE(fs::exists(Home() / ".vim/syntax" / leftover));

  ASSERT_TRUE(InstallEditors({Editor::kVim, Editor::kHelix}, setup_).ok);
  expect_kept("install");
  EXPECT_FALSE(fs::exists(Home() / ".vim/syntax" / leftover)) << "a folder install wrote into";
  EXPECT_FALSE(fs::exists(Home() / ".local/share/qvxkeywords" / leftover)) << "the record's";
  dir_.Write(fs::path("home/.vim/syntax") / leftover, "left by a killed run");
  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_TRUE(removed.ok) << ::testing::PrintToString(removed.lines);
  expect_kept("uninstall");
  EXPECT_FALSE(fs::exists(Home() / ".vim/syntax" / leftover));
}

// The record cut at every line, and inside every line, damaged by one byte
// or of another program: uninstall and install refuse it with one line,
// and nothing changes, the record least of all.
TEST_F(OwnershipTest, ARecordThatIsNotWholeIsRefusedAndNothingChanges) {
  dir_.Write("home/.config/geany/filetype_extensions.conf", "[Extensions]\nFreeBasic=*.bas;\n");
  dir_.Write("home/.config/kate/lspclient/settings.json", "{\n  \"servers\": {\"c\": {}}\n}\n");
  dir_.Write("home/.config/helix/languages.toml", "theme = \"x\"\n");
  ASSERT_TRUE(
      InstallEditors({Editor::kVim, Editor::kKate, Editor::kGeany, Editor::kHelix}, setup_).ok);
  const std::string whole = test::ReadFileBytes(Record());
  std::vector<std::string> records;
  for (size_t at = whole.find('\n'); at != std::string::npos; at = whole.find('\n', at + 1)) {
    const size_t start = whole.rfind('\n', at - 1) + 1;
    records.push_back(whole.substr(0, (start + at) / 2));                   // inside the line
    if (at + 1 < whole.size()) records.push_back(whole.substr(0, at + 1));  // after it
  }
  std::string flipped = whole;
  flipped[whole.find("entry ") + 8] ^= 1;
  records.push_back(flipped);
  records.push_back("some other program's file\n");
  records.push_back("");
  ASSERT_GT(records.size(), 20u);

  for (const std::string& record : records) {
    test::WriteFileBytes(Record(), record);
    const auto before = Snapshot(Home());
    for (const bool removing : {true, false}) {
      const InstallReport report =
          removing ? UninstallEditors({}, setup_) : InstallEditors({Editor::kVim}, setup_);
      EXPECT_FALSE(report.ok) << record.size();
      ASSERT_EQ(report.lines.size(), 1u) << ::testing::PrintToString(report.lines);
      EXPECT_TRUE(report.lines[0].starts_with("cannot use the record of what install wrote: "))
          << report.lines[0];
      EXPECT_EQ(Snapshot(Home()), before) << "cut at " << record.size();
    }
  }
  test::WriteFileBytes(Record(), whole);
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_FALSE(fs::exists(Record()));
}

// A record whose checksum fits but whose extension is not one install
// would take (an autocmd for Vim's ftdetect) is refused as damaged.
TEST_F(OwnershipTest, EveryRecordedExtensionIsCheckedAsInstallChecksIt) {
  setup_.extensions = {"bas", "qvx"};
  ASSERT_TRUE(InstallEditors({Editor::kVim}, setup_).ok);
  std::string text = test::ReadFileBytes(Record());
  text.erase(text.rfind("end "));
  const size_t at = text.find("installed vim bas qvx\n");
  ASSERT_NE(at, std::string::npos) << text;
  text.replace(at, 22, "installed vim bas qvx,*%20|!touch%20x\n");
  const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
  text += "end " + std::to_string(lines) + " " + RecordSum(text) + "\n";
  test::WriteFileBytes(Record(), text);
  const auto before = Snapshot(Home());
  const InstallReport report = UninstallEditors({}, setup_);
  EXPECT_FALSE(report.ok);
  ASSERT_EQ(report.lines.size(), 1u);
  EXPECT_NE(report.lines[0].find("is damaged (line "), std::string::npos) << report.lines[0];
  EXPECT_EQ(Snapshot(Home()), before);
}

// Special files where the record, its lock or a target stands, a
// write-protected target, and a dotfile linked into a repository of the
// user's: one line each and never a hang; the link is written through.
TEST_F(OwnershipTest, SpecialFilesGetOneLine) {
  const fs::path data = Home() / ".local/share/qvxkeywords";
  const fs::path vim = Home() / ".vim/syntax/qvxbasic.vim";
  const fs::path kate = Home() / ".config/kate/lspclient/settings.json";
  const struct {
    const char* name;
    std::function<void()> arrange;
    Editor editor;
    fs::path target;        // what must stay as it was (empty: the whole home)
    const char* line;       // the end of the line install says
    const char* uninstall;  // the end of the line uninstall says; null: none about it
  } rows[] = {
      {"record is a FIFO",
       [&] { ::mkfifo(Record().c_str(), 0600); },
       Editor::kVim,
       {},
       ": it is not a regular file",
       ": it is not a regular file"},
      {"lock is a FIFO",
       [&] { ::mkfifo((data / "installed.lock").c_str(), 0600); },
       Editor::kVim,
       {},
       ": it is not a regular file",
       ": it is not a regular file"},
      {"target is a FIFO", [&] { ::mkfifo(vim.c_str(), 0600); }, Editor::kVim, vim,
       "vim: left ~/.vim/syntax/qvxbasic.vim alone: it is not a regular file", nullptr},
      {"installed file is write-protected",
       [&] {
         ASSERT_TRUE(InstallEditors({Editor::kVim}, setup_).ok);
         ::chmod(vim.c_str(), 0444);
       },
       Editor::kVim, vim, "vim: left ~/.vim/syntax/qvxbasic.vim alone: it is write-protected",
       "vim: left ~/.vim/syntax/qvxbasic.vim alone: it is write-protected"},
      {"settings.json is write-protected",
       [&] {
         dir_.Write("home/.config/kate/lspclient/settings.json", "{}\n");
         ::chmod(kate.c_str(), 0444);
       },
       Editor::kKate, kate,
       "kate: left ~/.config/kate/lspclient/settings.json alone: it is write-protected", nullptr},
  };
  for (const auto& row : rows) {
    fs::remove_all(Home());
    fs::create_directories(data);
    fs::create_directories(vim.parent_path());
    row.arrange();
    setup_.keywords.commands.push_back(u"NEWWORD");
    // A target's folder holds only the target.
    auto state = [&] { return Snapshot(row.target.empty() ? Home() : row.target.parent_path()); };
    const auto before = state();
    for (const bool removing : {false, true}) {
      const char* line = removing ? row.uninstall : row.line;
      const int status = InChild([&] {
        const InstallReport report = removing ? UninstallEditors({row.editor}, setup_)
                                              : InstallEditors({row.editor}, setup_);
        if (line == nullptr) return 0;
        for (const std::string& said : report.lines) {
          if (said.ends_with(line)) return report.ok ? 2 : 0;
        }
        return 3;
      });
      EXPECT_EQ(status, 0) << row.name << (removing ? ", uninstall" : ", install");
      EXPECT_EQ(state(), before) << row.name << (removing ? ", uninstall" : ", install");
    }
    setup_.keywords.commands.pop_back();
  }
}

TEST_F(OwnershipTest, ALinkedDotfileIsWrittenThroughItsLink) {
  const std::string mine = "theme = \"mine\"\n";
  const fs::path kept = dir_.Write("home/dotfiles/helix/languages.toml", mine);
  const fs::path link = Home() / ".config/helix/languages.toml";
  fs::create_directories(link.parent_path());
  fs::create_symlink("../../dotfiles/helix/languages.toml", link);
  const InstallReport report = InstallEditors({Editor::kHelix}, setup_);
  EXPECT_TRUE(report.ok) << ::testing::PrintToString(report.lines);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_NE(test::ReadFileBytes(kept).find("[language-server.qvxkeywords]"), std::string::npos);
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadFileBytes(kept), mine);

  // A link that leads out of the home folder is not followed.
  fs::remove(link);
  fs::create_symlink((dir_ / "elsewhere.toml").string(), link);
  dir_.Write("elsewhere.toml", mine);
  const InstallReport outside = InstallEditors({Editor::kHelix}, setup_);
  EXPECT_FALSE(outside.ok);
  EXPECT_TRUE(Said(outside,
                   "helix: left ~/.config/helix/languages.toml alone: it is a link to a place "
                   "outside the home folder"));
  EXPECT_EQ(test::ReadFileBytes(dir_ / "elsewhere.toml"), mine);
}

// What --force took over comes back at uninstall, also after the user
// changed install's entry in between; Helix's hand-written server is taken
// over as offered.
TEST_F(OwnershipTest, ForceKeepsWhatItTookOverForUninstall) {
  const std::string kate =
      "{\n    \"servers\": {\n        \"qvxbasic\": {\n            \"command\": "
      "[\"my-server\"]\n        }\n    }\n}\n";
  const std::string helix =
      "theme = \"x\"\n\n[language-server.qvxkeywords]\ncommand = "
      "\"mine\"\n\n[editor]\nline-number = \"relative\"\n";
  const fs::path kate_file = dir_.Write("home/.config/kate/lspclient/settings.json", kate);
  const fs::path helix_file = dir_.Write("home/.config/helix/languages.toml", helix);
  const auto before = Snapshot(Home());
  EXPECT_FALSE(InstallEditors({Editor::kKate, Editor::kHelix}, setup_).ok);
  setup_.force = true;
  const InstallReport forced = InstallEditors({Editor::kKate, Editor::kHelix}, setup_);
  EXPECT_TRUE(forced.ok) << ::testing::PrintToString(forced.lines);
  EXPECT_TRUE(Said(forced,
                   "helix: added the language server to ~/.config/helix/languages.toml, taking "
                   "over the user's own entry, as --force asks"));
  // The user edits install's Kate entry: only --force replaces it or
  // takes it out, and either way the server of their own is kept to come
  // back.
  auto edit = [&] {
    std::string edited = test::ReadFileBytes(kate_file);
    const size_t command = edited.find("/usr/bin/qvxkeywords-cli");
    EXPECT_NE(command, std::string::npos) << edited;
    if (command != std::string::npos) edited.replace(command, 24, "/opt/other-cli");
    test::WriteFileBytes(kate_file, edited);
    return edited;
  };
  const std::string edited = edit();
  setup_.force = false;
  EXPECT_FALSE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(test::ReadFileBytes(kate_file), edited);
  setup_.force = true;
  EXPECT_TRUE(InstallEditors({Editor::kKate, Editor::kHelix}, setup_).ok);
  edit();
  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_TRUE(removed.ok) << ::testing::PrintToString(removed.lines);
  EXPECT_EQ(test::ReadFileBytes(kate_file), kate);
  EXPECT_EQ(test::ReadFileBytes(helix_file), helix);
  EXPECT_EQ(Snapshot(Home()), before);
}

// Uninstall finds Notepad++'s folder in the record, leaves nothing of its
// own where editors have since written into folders install made, and
// says only what it did.
TEST_F(OwnershipTest, UninstallTakesAllOfItsOwnAndOnlyThat) {
  const auto before = Snapshot(Home());
  setup_.notepadpp_dir = (Home() / "npp").string();
  ASSERT_TRUE(InstallEditors({Editor::kNotepadPlusPlus, Editor::kVim}, setup_).ok);
  ASSERT_TRUE(fs::exists(Home() / "npp/autoCompletion"));
  // Vim writes a file of its own into a folder install made.
  dir_.Write("home/.vim/syntax/other.vim", "\" the user's\n");
  setup_.notepadpp_dir.reset();
  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_TRUE(removed.ok) << ::testing::PrintToString(removed.lines);
  EXPECT_TRUE(Said(removed,
                   "removed the record of what install wrote, "
                   "~/.local/share/qvxkeywords/installed"));
  EXPECT_FALSE(fs::exists(Home() / "npp/autoCompletion")) << "found by the record";
  EXPECT_FALSE(fs::exists(Home() / ".local/share/qvxkeywords"));
  EXPECT_EQ(test::ReadFileBytes(Home() / ".vim/syntax/other.vim"), "\" the user's\n");
  fs::remove_all(Home() / ".vim");
  fs::remove_all(Home() / "npp");
  EXPECT_EQ(Snapshot(Home()), before);

  const InstallReport again = UninstallEditors({}, setup_);
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.lines.empty()) << ::testing::PrintToString(again.lines);

  // A first install killed before its record was written left the lock.
  dir_.Write("home/.local/share/qvxkeywords/installed.lock", "");
  const InstallReport after_kill = UninstallEditors({}, setup_);
  EXPECT_TRUE(after_kill.ok);
  EXPECT_TRUE(after_kill.lines.empty()) << ::testing::PrintToString(after_kill.lines);
  EXPECT_FALSE(fs::exists(Home() / ".local/share/qvxkeywords"));
}

// --no-follow freezes the syntax files; the editors that start the
// language server are told that it still reads the base folder anew.
TEST_F(OwnershipTest, NoFollowSaysTheLanguageServerStillFollows) {
  setup_.follow = false;
  setup_.base_folder = (Home() / "qvx").string();
  const InstallReport report = InstallEditors({Editor::kVim, Editor::kKate}, setup_);
  EXPECT_TRUE(report.ok);
  const std::string line =
      ": --no-follow keeps its syntax files as they are, but its language server reads the "
      "keywords of ~/qvx anew, so its completion follows a download there";
  EXPECT_TRUE(Said(report, "kate" + line)) << ::testing::PrintToString(report.lines);
  EXPECT_FALSE(Said(report, "vim" + line)) << "Vim starts no language server";
}

// When the record can't be written, no editor is claimed as set up, and
// the reason is the real one.
TEST_F(OwnershipTest, ARecordThatCannotBeSavedIsNoSuccess) {
  test::FullDisk disk(Record().parent_path(), 1 << 20);
  if (!disk.ok()) QVX_SKIP_OR_FAIL_IN_CI(disk.why());
  ASSERT_TRUE(InstallEditors({Editor::kGeany}, setup_).ok);
  disk.Fill();
  const InstallReport report = InstallEditors({Editor::kVim}, setup_);
  disk.Free();
  EXPECT_FALSE(report.ok);
  bool reason = false;
  for (const std::string& line : report.lines) {
    EXPECT_EQ(line.find("took over"), std::string::npos) << line;
    reason = reason || line.ends_with(": no space left on device");
  }
  EXPECT_TRUE(reason) << ::testing::PrintToString(report.lines);
}

}  // namespace
}  // namespace qvx
