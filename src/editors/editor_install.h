// Puts the language's files where each editor reads them, per user, and takes
// them away again. Only files that carry the stamp of this program are ever
// replaced or removed; a foreign file in the place is left as it is and
// reported. Every file is replaced in one step, and the same keywords give
// the same bytes. Folders that install makes are noted in a small record of
// its own, so that uninstall takes away exactly those once they are empty
// and the home folder is left as it was before.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/syntax_input.h"

namespace qvx {

enum class Editor {
  kVim,
  kNeovim,
  kGtkSourceView,
  kKate,
  kSublime,
  kVsCode,
  kGeany,
  kNotepadPlusPlus,
  kHelix
};

// "vim", "neovim", "gtksourceview", "kate", "sublime", "vscode", "geany",
// "notepadpp" or "helix"; nullopt for any other name.
std::optional<Editor> ParseEditor(std::string_view name);
const char* EditorName(Editor editor);
// Every editor, in the order above.
std::vector<Editor> AllEditors();

// The user's folders, as the environment gives them.
struct UserFolders {
  std::string home;         // $HOME
  std::string data_home;    // $XDG_DATA_HOME, or ~/.local/share
  std::string config_home;  // $XDG_CONFIG_HOME, or ~/.config
  std::string wine_prefix;  // $WINEPREFIX, or ~/.wine
  std::string user;         // $USER, or the name of the process's user
  std::string path;         // $PATH, where editors' programs are looked for
};

// nullopt when HOME is unset, empty or not an absolute path.
std::optional<UserFolders> UserFoldersFromEnvironment();

struct EditorSetup {
  UserFolders folders;
  SyntaxInput keywords;  // unused by uninstall
  std::string extension = "bas";
  std::optional<std::string> notepadpp_dir;  // Notepad++'s program folder
  bool dry_run = false;                      // say what would happen, touch nothing
  // The language server's command line (the program first) that Neovim, Kate
  // and Helix are set up to start; unused by uninstall.
  std::vector<std::string> lsp_command;
};

// Whether `extension` can name files: 1 to 32 ASCII letters, digits, "_",
// "-" or "+" (no dot).
bool IsValidExtension(std::string_view extension);

struct InstallReport {
  std::vector<std::string> lines;  // one per file ("vim: wrote ~/.vim/syntax/qvxbasic.vim")
  bool ok = true;                  // false when a file was foreign or could not be written
};

// Installs for `editors`; with none named, for every editor whose program or
// user folder is found, and names the ones skipped and why.
InstallReport InstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup);

// Removes what install wrote for `editors` (all when none are named): the
// stamped files, the block in Geany's shared file, then the folders install
// made that are empty now.
InstallReport UninstallEditors(const std::vector<Editor>& editors, const EditorSetup& setup);

}  // namespace qvx
