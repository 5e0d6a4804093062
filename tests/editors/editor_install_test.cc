#include "editors/editor_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "editors/completion_files.h"
#include "support/temp_dir.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// Every folder, file and link below `root` with its bytes (a link with its
// target), so two snapshots are equal only when nothing changed.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(entry.path(), root).string();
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

class EditorInstallTest : public ::testing::Test {
 protected:
  EditorInstallTest() {
    const std::string home = (dir_ / "home").string();
    fs::create_directory(home);
    setup_.folders = {home, home + "/.local/share", home + "/.config", home + "/.wine", "tester",
                      ""};
    setup_.keywords.version = u"v2";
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
  fs::create_directories(Home() / ".config/nvim");  // an empty folder of the user's
  fs::create_symlink("/etc/passwd", Home() / ".vim/syntax/qvxbasic.vim.link");
  const auto before = Snapshot(Home());

  const std::vector<Editor> editors = AllEditors();
  const InstallReport first = InstallEditors(editors, setup_);
  EXPECT_FALSE(first.ok) << "a foreign file was in the place";
  EXPECT_EQ(test::ReadFileBytes(Home() / ".vim/ftdetect/qvxbasic.vim"),
            "au BufRead *.bas set ft=mine\n");
  auto said = [](const InstallReport& report, const std::string& line) {
    return std::find(report.lines.begin(), report.lines.end(), line) != report.lines.end();
  };
  EXPECT_TRUE(said(first, "vim: wrote ~/.vim/syntax/qvxbasic.vim"));
  EXPECT_TRUE(said(first,
                   "vim: left ~/.vim/ftdetect/qvxbasic.vim alone: it was not written by "
                   "qvxkeywords-cli (--force replaces it)"));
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
  for (const auto& line : first.lines) EXPECT_EQ(line.find('\n'), std::string::npos) << line;

  const auto installed = Snapshot(Home());
  const InstallReport second = InstallEditors(editors, setup_);
  EXPECT_EQ(Snapshot(Home()), installed) << "installing twice gives the same bytes";
  EXPECT_TRUE(said(second, "vim: unchanged ~/.vim/syntax/qvxbasic.vim"));

  const InstallReport removed = UninstallEditors({}, setup_);
  EXPECT_FALSE(removed.ok) << "the foreign ftdetect file is still reported";
  EXPECT_EQ(Snapshot(Home()), before);
}

// New keywords reach the installed files; a dry run says what it would do
// and touches nothing.
TEST_F(EditorInstallTest, NewKeywordsArriveAndDryRunTouchesNothing) {
  ASSERT_TRUE(InstallEditors({Editor::kVim, Editor::kGeany}, setup_).ok);
  const auto installed = Snapshot(Home());
  setup_.keywords.commands.push_back(u"NEWWORD");
  setup_.dry_run = true;
  const InstallReport dry = InstallEditors({Editor::kVim}, setup_);
  EXPECT_TRUE(dry.ok);
  EXPECT_EQ(dry.lines.front(), "vim: would write ~/.vim/syntax/qvxbasic.vim");
  EXPECT_TRUE(UninstallEditors({}, setup_).ok);
  EXPECT_EQ(Snapshot(Home()), installed);

  setup_.dry_run = false;
  ASSERT_TRUE(InstallEditors({Editor::kVim}, setup_).ok);
  EXPECT_NE(test::ReadFileBytes(Home() / ".vim/syntax/qvxbasic.vim").find("NEWWORD"),
            std::string::npos);
  EXPECT_NE(test::ReadFileBytes(Home() / ".vim/ftplugin/qvxbasic.tags").find("NEWWORD\t"),
            std::string::npos);
}

// A place outside the home folder is never written, whatever the
// environment names.
TEST_F(EditorInstallTest, NothingOutsideTheHome) {
  const fs::path outside = dir_ / "elsewhere";
  setup_.folders.data_home = outside.string();
  const InstallReport report = InstallEditors({Editor::kKate, Editor::kVim}, setup_);
  EXPECT_FALSE(report.ok);
  EXPECT_FALSE(fs::exists(outside));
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
  for (const auto& line : report.lines) skipped += line.find(": skipped: ") != std::string::npos;
  EXPECT_EQ(skipped, AllEditors().size() - 1);
}

TEST(EditorNamesTest, NamesAndExtensions) {
  for (Editor editor : AllEditors()) EXPECT_EQ(ParseEditor(EditorName(editor)), editor);
  for (const char* bad : {"", "Vim", "nvim", "notepad++", "code"})
    EXPECT_FALSE(ParseEditor(bad)) << bad;
  for (const char* good : {"bas", "QVX", "b4", "c++", "x_y-z"})
    EXPECT_TRUE(IsValidExtension(good)) << good;
  for (const char* bad : {"", ".bas", "a b", "a/b", "a;b", "*", "é", "a\nb"})
    EXPECT_FALSE(IsValidExtension(bad)) << bad;
  EXPECT_FALSE(IsValidExtension(std::string(33, 'a')));
}

}  // namespace
}  // namespace qvx
