/*
 * Runs install and uninstall against a throwaway home and compares what lies there, byte for byte,
 * and what the report says. Most cases take a Snapshot of the home, act through the fixture's
 * setup_, and then compare a new snapshot with the old one. The setup is changed step by step
 * within a test, so each later call sees the keywords, folders and flags set before it. Failures
 * are provoked too: foreign or edited files, a full disk, a kill at each step and two installs at
 * once. After these, uninstall has to bring the home back to its earlier state.
 */
#include "editors/editor_install.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>

#include "editors/formats/completion_files.h"
#include "support/child_process.h"
#include "support/full_disk.h"
#include "support/skip.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Every folder, file and link below `root` with its bytes (a link with its
// target), so two snapshots are equal only when nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  // Links get "@" and folders "/" after their name, so a file replaced by a link or folder of the
  // same name gives another key. Permissions and times are not recorded.
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
    // Asked first, because is_directory follows a link and would take a link to a folder for the
    // folder itself.
    if (entry.is_symlink()) {
      out[name + "@"] = fs::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      out[name + "/"] = "";
    } else {
      out[name] = test::ReadFileBytes(entry.path());
    }
  }
  return out;
}

// The home starts empty, so a test decides which editors are found by creating their folders.
class EditorInstallTest : public ::testing::Test {
 protected:
  EditorInstallTest() {
    const std::string home = (dir_ / "home").string();
    fs::create_directory(home);
    setup_.folders = {home, home + "/.local/share", home + "/.config", home + "/.wine", "tester",
                      ""};
    setup_.keywords.version = u"v2";
    // The keywords are chosen for their odd cases: "end if" holds a blank, MID$ a "$" and dht.hum
    // a dot. Geany can't colour the first two, which is where the summary's count of 2 comes from.
    setup_.keywords.commands = {u"PRINT", u"end if"};
    setup_.keywords.functions = {u"MID$", u"dht.hum"};
    setup_.lsp_command = {"/usr/bin/qvxkeywords-cli", "--folder", "/home/tester/qvx", "lsp"};
  }

  fs::path Home() const { return setup_.folders.home; }

  test::TempDir dir_;
  EditorSetup setup_;
};

// Into a home that holds the user's own files, some at our places: install
// writes what is ours, leaves the foreign files untouched and fails; a second
// install gives the same bytes; uninstall leaves the home as it was.
TEST_F(EditorInstallTest, ForeignFilesStayAndUninstallRestoresTheHome) {
  test::TempDir& d = dir_;
  d.Write("home/.vim/syntax/other.vim", "\" the user's own\n");
  d.Write("home/.vim/ftdetect/qvxbasic.vim", "au BufRead *.bas set ft=mine\n");  // foreign
  d.Write("home/.config/geany/filetype_extensions.conf", "[Extensions]\nC=*.c;\n");
  // Install writes below this folder; uninstall must then remove its own files and folders but
  // leave this one, although it is empty again.
  fs::create_directories(Home() / ".config/nvim");  // an empty folder of the user's
  fs::create_symlink("/etc/passwd", Home() / ".vim/syntax/qvxbasic.vim.link");
  // Taken once the user's files are in place and before the first install, as this is the state
  // uninstall has to reach.
  const auto before = Snapshot(Home());

  const std::vector<Editor> editors = AllEditors();
  const InstallReport first = InstallEditors(editors, setup_);
  // One refused file makes the whole report fail, yet the other files are still written, as the
  // checks below show.
  EXPECT_FALSE(first.ok) << "a foreign file was in the place";
  EXPECT_EQ(test::ReadFileBytes(Home() / ".vim/ftdetect/qvxbasic.vim"),
            "au BufRead *.bas set ft=mine\n");
  // Whole lines are compared, so a changed path or reason counts as a missing message.
  auto said = [](const InstallReport& report, const std::string& line) {
    return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
  };
  EXPECT_TRUE(said(first, "vim: wrote ~/.vim/syntax/qvxbasic.vim"));
  EXPECT_TRUE(said(first,
                   "vim: left ~/.vim/ftdetect/qvxbasic.vim alone: it was not written by "
                   "qvxkeywords-cli (qvxkeywords-cli install --force replaces it)"));
  EXPECT_TRUE(said(first, "geany: added its line to ~/.config/geany/filetype_extensions.conf"));
  for (const char* path :
       {".config/nvim/ftplugin/qvxbasic.vim", ".config/nvim/ftplugin/qvxbasic.tags",
        ".local/share/gtksourceview-4/language-specs/qvxbasic.lang",
        ".local/share/gtksourceview-5/language-specs/qvxbasic.lang",
        ".local/share/org.kde.syntax-highlighting/syntax/qvxbasic.xml",
        ".config/sublime-text/Packages/User/qvxbasic.sublime-completions",
        ".config/geany/filedefs/filetypes.QVXBasic.conf", ".config/geany/tags/qvxbasic.bas.tags",
        ".local/share/qvxkeywords/qvxbasic.vsix",
        ".wine/drive_c/users/tester/AppData/Roaming/Notepad++/userDefineLangs/qvxbasic.udl.xml"})
    EXPECT_TRUE(fs::is_regular_file(Home() / path)) << path;
  // A report line must not hold a line break of its own, or it would show as two.
  for (const auto& line : first.lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;

  const auto installed = Snapshot(Home());
  // The foreign file is still in its place, so this run is not checked for success, only for
  // leaving the same bytes and calling its own file unchanged.
  const InstallReport second = InstallEditors(editors, setup_);
  EXPECT_EQ(Snapshot(Home()), installed) << "installing twice gives the same bytes";
  EXPECT_TRUE(said(second, "vim: unchanged ~/.vim/syntax/qvxbasic.vim"));

  // An empty list stands for no editor named; here uninstall then clears what all of them were
  // given.
  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_FALSE(removed.ok) << "the foreign ftdetect file is still reported";
  EXPECT_EQ(Snapshot(Home()), before);
}

// New keywords reach the installed files; a dry run says what it would do
// and touches nothing.
TEST_F(EditorInstallTest, NewKeywordsArriveAndDryRunTouchesNothing) {
  ASSERT_TRUE(InstallEditors({Editor::kVim, Editor::kGeany}, setup_).ok);
  const auto installed = Snapshot(Home());
  // Without a new keyword the dry run would have nothing to write and would report the file as
  // unchanged.
  setup_.keywords.commands.push_back(u"NEWWORD");
  setup_.dry_run = true;
  const InstallReport dry = InstallEditors({Editor::kVim}, setup_);
  EXPECT_TRUE(dry.ok);
  EXPECT_EQ(dry.lines.front(), "vim: would write ~/.vim/syntax/qvxbasic.vim");
  // dry_run is still set, so this uninstall only reports too; the next comparison covers both dry
  // calls.
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(Snapshot(Home()), installed);

  setup_.dry_run = false;
  ASSERT_TRUE(InstallEditors({Editor::kVim}, setup_).ok);
  EXPECT_NE(test::ReadFileBytes(Home() / ".vim/syntax/qvxbasic.vim").find("NEWWORD"),
            std::string::npos);
  // The tab ends the tag's name, so the match is the whole keyword and not the start of a longer
  // one.
  EXPECT_NE(test::ReadFileBytes(Home() / ".vim/ftplugin/qvxbasic.tags").find("NEWWORD\t"),
            std::string::npos);
}

// A place outside the home folder is never written, whatever the
// environment names.
TEST_F(EditorInstallTest, NothingOutsideTheHome) {
  const fs::path outside = dir_ / "elsewhere";
  // Kate's files belong under the data folder, Vim's under the home itself, so only Kate's are
  // affected by the move.
  setup_.folders.data_home = outside.string();
  const InstallReport report = InstallEditors({Editor::kKate, Editor::kVim}, setup_);
  EXPECT_FALSE(report.ok);
  // Not even the folder may appear, so nothing at all was stored under the data folder.
  EXPECT_FALSE(fs::exists(outside));
  // Kate comes first in the list, so this also shows that a refused editor does not stop the next
  // one.
  EXPECT_TRUE(fs::exists(Home() / ".vim/syntax/qvxbasic.vim"));
}

// With no editor named, only those whose program or user folder is found.
TEST_F(EditorInstallTest, WithoutNamesOnlyTheEditorsFound) {
  fs::create_directories(Home() / ".config/geany");
  const InstallReport report = InstallEditors({}, setup_);
  EXPECT_TRUE(report.ok);
  EXPECT_TRUE(fs::exists(Home() / ".config/geany/filedefs/filetypes.QVXBasic.conf"));
  EXPECT_FALSE(fs::exists(Home() / ".vim"));
  size_t skipped = 0;
  // The comparison adds 1 for each matching line. Every editor but Geany has to give exactly one,
  // and passing over an editor is no failure.
  for (const auto& line : report.lines) skipped += line.find(": skipped: ") != std::string::npos;
  EXPECT_EQ(skipped, AllEditors().size() - 1);
}

// The lines after "summary:".
std::vector<std::string> SummaryOf(const InstallReport& report) {
  // A report without a summary gives an empty list, so a caller that compares it with expected
  // lines fails instead of reading past the end.
  const auto at = std::find(report.lines.begin(), report.lines.end(), "summary:");
  return at == report.lines.end() ? std::vector<std::string>{}
                                  : std::vector<std::string>(at + 1, report.lines.end());
}

// install ends with what it took from the editors' own BASIC modes, the
// editors it passed over, and the steps left to the user; a dry run says
// the same of what it would do.
TEST_F(EditorInstallTest, SummarySaysWhatWasTakenOverAndWhatIsLeftToDo) {
  setup_.extensions = {"bas", "qvx"};
  // In a vimrc a leading quote starts a comment, so the filetype line does not count while "syntax
  // on" does. That is why the step for Vim names only the first of the two.
  dir_.Write("home/.vimrc", "set nocompatible\n\" filetype plugin on\nsyntax on\n");
  fs::create_directories(Home() / ".config/geany");
  fs::create_directories(Home() / ".config/helix");
  // Copied after the extensions are set, so the dry and the real install differ in dry_run alone.
  EditorSetup dry = setup_;
  dry.dry_run = true;
  // Every editor of the table but the four whose folders are here.
  std::string skipped;
  // The names are joined in the order of the table, which is the order the summary line must have.
  for (const EditorRow& row : EditorRows()) {
    const std::string id = row.id;
    if (id == "vim" || id == "kate" || id == "geany" || id == "helix") continue;
    skipped += (skipped.empty() ? "" : ", ") + id;
  }
  // Makes sure that the text built above really holds neighbouring rows of the table, and is not
  // empty because of a wrong comparison.
  ASSERT_NE(skipped.find("neovim, gtksourceview"), std::string::npos);
  // Only *.bas is taken over from other modes, although "qvx" is an extension too. Helix is found
  // but has no line here, as there is nothing to say about it.
  const std::vector<std::string> expected = {
      "  vim took over *.bas from Vim's BASIC filetypes (basic, freebasic, qb64, vb)",
      "  kate took over *.bas from KSyntaxHighlighting's FreeBASIC",
      "  geany leaves 2 keywords (MID$, end if) uncoloured: its lexers read no word with \"$\", "
      "a blank or a letter beyond ASCII and take a word that starts with a digit for a number "
      "(Geany still completes them)",
      "  skipped, as neither their programs nor their folders are here: " + skipped,
      "  next for vim: ~/.vimrc lacks \"filetype plugin on\": add it, or Vim neither detects nor "
      "colours QVX Basic files",
      "  next for kate: Kate asks before it starts the language server for a QVX Basic file: "
      "answer yes, or allow it under Settings > Configure Kate > LSP Client > Allowed & "
      "Blocked Servers",
      "  next for geany: files that Geany reopens from its last session keep their old "
      "filetype: close and open them again, or choose Document > Set Filetype > QVXBasic"};
  // Vim and Kate are found through these folders, as Geany and Helix are through theirs above.
  fs::create_directories(Home() / ".vim");
  fs::create_directories(Home() / ".local/share/katepart5");
  std::vector<std::string> would = expected;
  for (std::string& line : would) {
    if (const size_t at = line.find(" took over "); at != std::string::npos) {
      // The 11 characters replaced are " took over " with both its blanks; lines without these
      // words stay the same in a dry run.
      line.replace(at, 11, " would take over ");
    }
  }
  // Geany's own file gives *.bas to FreeBasic where Geany is installed.
  const bool geany = fs::exists("/usr/share/geany/filetype_extensions.conf");
  if (geany) {
    // Position 2 is behind the lines for Vim and Kate and before the one on Geany's uncoloured
    // keywords.
    would.insert(would.begin() + 2,
                 "  geany would take over *.bas from Geany's FreeBasic filetype");
  }
  // The dry run has to come first: it leaves the home alone, so the real install still finds
  // everything to take over.
  EXPECT_EQ(SummaryOf(InstallEditors({}, dry)), would);
  const InstallReport report = InstallEditors({}, setup_);
  EXPECT_TRUE(report.ok);
  std::vector<std::string> done = expected;
  if (geany)
    done.insert(done.begin() + 2, "  geany took over *.bas from Geany's FreeBasic filetype");
  EXPECT_EQ(SummaryOf(report), done);
}

// Mousepad colours nothing until a colour scheme is chosen: where it is on
// the PATH, install's summary says where to choose one.
TEST_F(EditorInstallTest, MousepadUsersHearOfTheColourScheme) {
  const std::string line =
      "  next for gtksourceview: Mousepad colours QVX Basic files only under a colour scheme: "
      "choose one under View > Color Scheme (its first, None, colours nothing)";
  // Each call installs anew with setup_ as it is at that moment, so the second call sees the
  // changed path. The step must appear even though the files are already in place by then.
  auto next_lines = [this] {
    std::vector<std::string> out;
    for (const std::string& text : SummaryOf(InstallEditors({Editor::kGtkSourceView}, setup_)))
      if (text.starts_with("  next for gtksourceview")) out.push_back(text);
    return out;
  };
  EXPECT_EQ(next_lines(), std::vector<std::string>{});
  const fs::path bin = dir_ / "bin";
  fs::create_directory(bin);
  dir_.Write("bin/mousepad", "#!/bin/sh\n");
  // The script needs the execute bit to count as a program on the PATH.
  fs::permissions(bin / "mousepad", fs::perms::owner_all);
  setup_.folders.path = bin.string();
  EXPECT_EQ(next_lines(), std::vector<std::string>{line});
}

// Vim's next step comes and goes with the vimrc: none without one (Vim's
// defaults turn both on), the missing lines named otherwise.
TEST_F(EditorInstallTest, VimsNextStepReadsTheVimrc) {
  const std::string both = "\"filetype plugin on\" and \"syntax on\": add them";
  // Each row names a vimrc, its text and the part of the message that depends on it; an empty
  // `says` means that no step is expected. The accepted rows cover "indent" between the words,
  // leading blanks and colons, shortened commands and CR LF ends. The refused ones cover commented
  // lines and "filetype on" without "plugin".
  const struct {
    const char* name;
    const char* text;
    std::string says;
  } cases[] = {
      {nullptr, "", ""},
      {".vimrc", "filetype plugin indent on\nsyntax on\n", ""},
      {".vim/vimrc", "  :filet plugin on\r\n:sy enable\r\n", ""},
      {".vimrc", "\" filetype plugin on\n\" syntax on\n", both},
      {".vim/vimrc", "filetype on\nsyntax on\n", "\"filetype plugin on\": add it"},
      {".vimrc", "filetype plugin on\n", "\"syntax on\": add it"},
  };
  for (const auto& c : cases) {
    // The home is emptied for each row, or a vimrc from an earlier row would still be read.
    fs::remove_all(Home());
    fs::create_directories(Home());
    if (c.name != nullptr) dir_.Write(std::string("home/") + c.name, c.text);
    const std::vector<std::string> summary = SummaryOf(InstallEditors({Editor::kVim}, setup_));
    std::string next;
    for (const std::string& line : summary) {
      if (line.starts_with("  next for vim: ")) next = line;
    }
    // The row without a vimrc has a null name and must take this branch, since the other one
    // builds a string from the name.
    if (c.says.empty()) {
      EXPECT_EQ(next, "") << c.text;
    } else {
      EXPECT_EQ(next, "  next for vim: ~/" + std::string(c.name) + " lacks " + c.says +
                          ", or Vim neither detects nor colours QVX Basic files")
          << c.text;
    }
  }
}

bool Said(const InstallReport& report, const std::string& line) {
  return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
}

// A line the user added to an installed file, or inside Helix's block, is
// theirs: install and uninstall leave the file and say so, until --force.
TEST_F(EditorInstallTest, UserEditsAreKeptUntilForce) {
  const auto before = Snapshot(Home());
  ASSERT_TRUE(InstallEditors({Editor::kVim, Editor::kHelix}, setup_).ok);
  const fs::path vim = Home() / ".vim/syntax/qvxbasic.vim";
  const fs::path helix = Home() / ".config/helix/languages.toml";
  // One added line at the end is enough to make the file differ from what install wrote.
  const std::string edited_vim = test::ReadFileBytes(vim) + "syn keyword Mine MINE\n";
  test::WriteFileBytes(vim, edited_vim);
  std::string edited_helix = test::ReadFileBytes(helix);
  // Placed before the language table, the line falls inside the block that install wrote. If that
  // heading were missing, insert would throw and the test would fail here.
  edited_helix.insert(edited_helix.find("[[language]]"), "roots = [\"x\"]\n");
  test::WriteFileBytes(helix, edited_helix);

  // Round 0 installs and round 1 uninstalls over the same two edits. The messages differ only in
  // the command that --force belongs to, and the edited bytes must outlast both.
  for (int round = 0; round < 2; ++round) {
    const InstallReport report = round == 0 ? InstallEditors({Editor::kVim, Editor::kHelix}, setup_)
                                            : UninstallEditors({}, setup_);
    EXPECT_FALSE(report.ok);
    const std::string force = round == 0 ? "(qvxkeywords-cli install --force replaces it)"
                                         : "(qvxkeywords-cli uninstall --force removes it)";
    EXPECT_TRUE(Said(report,
                     "vim: left ~/.vim/syntax/qvxbasic.vim alone: it was changed after "
                     "install wrote it " +
                         force));
    EXPECT_TRUE(Said(report,
                     "helix: left ~/.config/helix/languages.toml alone: the language "
                     "server in it was changed after install wrote it " +
                         force));
    EXPECT_EQ(test::ReadFileBytes(vim), edited_vim);
    EXPECT_EQ(test::ReadFileBytes(helix), edited_helix);
  }
  setup_.force = true;
  // Only Vim is forced here, so Helix's edited block is still in place for the uninstall below,
  // which also runs with force and removes it.
  const InstallReport forced = InstallEditors({Editor::kVim}, setup_);
  EXPECT_TRUE(forced.ok);
  EXPECT_TRUE(Said(forced,
                   "vim: replaced ~/.vim/syntax/qvxbasic.vim, as --force asks: it was "
                   "changed after install wrote it"));
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(Snapshot(Home()), before);
}

// On a full disk nothing of the user's is lost: the old bytes stay, and
// install fails with the reason.
TEST_F(EditorInstallTest, AFullDiskKeepsEveryFileAsItWas) {
  // The disk is set up before the first file is written to the home; 2 << 20 is 2 MiB.
  test::FullDisk disk(Home(), 2 << 20);
  if (!disk.ok()) QVX_SKIP_OR_FAIL_IN_CI(disk.why());
  dir_.Write("home/.config/geany/filetype_extensions.conf", "[Extensions]\nC=*.c;\n");
  dir_.Write("home/.config/kate/lspclient/settings.json", "{\"servers\": {}}\n");
  ASSERT_TRUE(InstallEditors({Editor::kVim, Editor::kGeany, Editor::kKate}, setup_).ok);
  const auto installed = Snapshot(Home());
  // A new keyword and a longer server command give install new bytes to write. With the old setup
  // it could find its files unchanged and never meet the full disk.
  setup_.keywords.commands.push_back(u"NEWWORD");
  setup_.lsp_command.push_back("--case-sensitive");
  disk.Fill();
  // Taken again after filling, so that whatever filling leaves under the home is in both sides of
  // the comparison; `installed` is compared only once the space is free again.
  const auto full = Snapshot(Home());
  const InstallReport report =
      InstallEditors({Editor::kVim, Editor::kGeany, Editor::kKate}, setup_);
  EXPECT_FALSE(report.ok);
  // The snapshot lists every file, so a half-written or temporary one left behind would fail this
  // as well.
  EXPECT_EQ(Snapshot(Home()), full) << "every file keeps its old bytes";
  bool reason = false;
  for (const auto& line : report.lines) reason |= line.ends_with(": no space left on device");
  EXPECT_TRUE(reason) << report.lines.front();
  disk.Free();
  EXPECT_EQ(Snapshot(Home()), installed);
  // The failed install must not spoil the record: uninstall still takes out its own parts and
  // gives both of the user's files their first bytes back.
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(test::ReadFileBytes(Home() / ".config/geany/filetype_extensions.conf"),
            "[Extensions]\nC=*.c;\n");
  EXPECT_EQ(test::ReadFileBytes(Home() / ".config/kate/lspclient/settings.json"),
            "{\"servers\": {}}\n");
}

// Install or uninstall killed at any step leaves a record from which
// uninstall brings the home back as it was.
TEST_F(EditorInstallTest, KilledAtAnyStepUninstallRestoresTheHome) {
  dir_.Write("home/.config/geany/filetype_extensions.conf", "[Extensions]\nFreeBasic=*.bas;\n");
  // This text has no line feed at its end, and uninstall must not leave one there.
  dir_.Write("home/.config/kate/lspclient/settings.json", "{\n  \"servers\": {\"c\": {}}\n}");
  const auto before = Snapshot(Home());
  const std::vector<Editor> editors = {Editor::kVim, Editor::kKate, Editor::kGeany};
  for (const bool removing : {false, true}) {
    // Each round kills one step later than the last, until the child ends by itself because it has
    // fewer steps than that.
    for (int step = 1;; ++step) {
      if (removing) {
        // The cleanup at the end of each round empties the home of installed files, so there must
        // be something to remove again.
        ASSERT_TRUE(InstallEditors(editors, setup_).ok);
      }
      // The work runs in a child because SIGKILL can't be caught: no destructor or handler gets to
      // tidy up, and the test itself lives on.
      const test::ChildEnd end = test::RunInChild([&] {
        EditorSetup stopped = setup_;
        int steps_left = step;
        // The callback counts down and kills on reaching zero; with step 3 it goes 2, 1, 0 and the
        // child dies in its third call.
        stopped.on_step = [&steps_left] {
          if (--steps_left == 0) ::raise(SIGKILL);
        };
        return removing                              ? UninstallEditors({}, stopped).ok ? 0 : 1
               : InstallEditors(editors, stopped).ok ? 0
                                                     : 1;
      });
      const bool killed = end.signal == SIGKILL;
      EXPECT_TRUE(killed || end.ExitedWith(0)) << step;
      // Runs after every round, also after an uninstall that finished; with nothing left to remove
      // it still has to succeed.
      const InstallReport cleaned = UninstallEditors({}, setup_);
      EXPECT_TRUE(cleaned.ok) << (removing ? "uninstall" : "install") << " killed at " << step
                              << ": " << ::testing::PrintToString(cleaned.lines);
      EXPECT_EQ(Snapshot(Home()), before)
          << (removing ? "uninstall" : "install") << " killed at " << step;
      // The round that was not killed is the last one. The bound on step ends the loop even if the
      // child never gets through.
      if (!killed || step > 100) break;
    }
  }
}

// Two installs at once wait for each other, and the record keeps both.
TEST_F(EditorInstallTest, TwoInstallsAtOnceLoseNothing) {
  const auto before = Snapshot(Home());
  std::vector<pid_t> children;
  // The two lists share no editor, so a record written by one install without regard to the other
  // would lack two of the four.
  for (const std::vector<Editor>& editors :
       {std::vector<Editor>{Editor::kVim, Editor::kGeany}, {Editor::kKate, Editor::kHelix}}) {
    const pid_t child = ::fork();
    // _exit leaves the child without running the test's destructors or exit handlers, which would
    // otherwise remove the folder the parent still uses.
    if (child == 0) ::_exit(InstallEditors(editors, setup_).ok ? 0 : 1);
    children.push_back(child);
  }
  // Waiting starts only after both children are running, so that their installs can overlap.
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // A third install over all four editors finds each file as recorded; an entry lost by either
  // child would show here as something other than "unchanged".
  const InstallReport again =
      InstallEditors({Editor::kVim, Editor::kGeany, Editor::kKate, Editor::kHelix}, setup_);
  EXPECT_TRUE(again.ok);
  for (const auto& line : again.lines) {
    // The lines after the heading are notes and next steps, which have another form.
    if (line == "summary:") break;
    EXPECT_TRUE(line.find(": unchanged ") != std::string::npos || line.starts_with("kept the"))
        << line;
  }
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(Snapshot(Home()), before);
}

// Paths the environment gives with odd bytes: the record keeps them, and
// the home is normalised before the "inside the home" check.
TEST_F(EditorInstallTest, OddPathsInTheEnvironment) {
  const auto before = Snapshot(Home());
  // The name holds a line feed and a byte that is not valid UTF-8; either could break a record
  // that is kept as lines of text.
  setup_.folders.data_home = Home().string() + "/da\nta/\xff";
  ASSERT_TRUE(InstallEditors({Editor::kKate}, setup_).ok);
  EXPECT_TRUE(fs::exists(Home() / "da\nta/\xff/qvxkeywords/installed"));
  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_TRUE(removed.ok);
  // The report shows the same path in printable form: the line feed as \x0a, the byte as \xff and
  // the home as "~".
  EXPECT_TRUE(Said(removed,
                   "kate: removed ~/da\\x0ata/\\xff/org.kde.syntax-highlighting/syntax/"
                   "qvxbasic.xml"));
  EXPECT_EQ(Snapshot(Home()), before);

  ::setenv("HOME", (Home().string() + "/./x/..//").c_str(), 1);
  std::string err;
  const auto folders = UserFoldersFromEnvironment(&err);
  ASSERT_TRUE(folders) << err;
  // Of "/./x/..//" nothing remains: "." is dropped, "x/.." cancels out although no folder x
  // exists, and the slashes at the end go.
  EXPECT_EQ(folders->home, Home().string());
}

TEST(EditorNamesTest, NamesAndExtensions) {
  // Each editor's name must lead back to the same editor.
  for (Editor editor : AllEditors()) EXPECT_EQ(ParseEditor(EditorName(editor)), editor);
  // Names are matched exactly: another case, or the name of the editor's program, is not accepted.
  for (const char* bad : {"", "Vim", "nvim", "notepad++", "code"})
    EXPECT_FALSE(ParseEditor(bad)) << bad;
  for (const char* good : {"bas", "QVX", "b4", "c++", "x_y-z"})
    EXPECT_TRUE(IsValidExtension(good)) << good;
  // Refused are an empty text, a leading dot, blanks, line breaks, letters beyond ASCII, and
  // characters such as "/", ";" and "*" that have a meaning in paths, lists or patterns.
  for (const char* bad : {"", ".bas", "a b", "a/b", "a;b", "*", "é", "a\nb"})
    EXPECT_FALSE(IsValidExtension(bad)) << bad;
  // Length counts too: 33 letters, each of them allowed, are too many.
  EXPECT_FALSE(IsValidExtension(std::string(33, 'a')));
}

}  // namespace
}  // namespace qvx
