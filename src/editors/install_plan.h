// What install knows of the user and what it does for one editor: the
// user's folders, the setup the command line gives, and an editor's plan (the
// files it owns whole and the entries it keeps in files of the user's).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/formats/syntax_input.h"

namespace qvx {

// The user's folders, as the environment gives them, each without "." or
// ".." parts, doubled or final slashes.
struct UserFolders {
  std::string home;         // $HOME
  std::string data_home;    // $XDG_DATA_HOME, or ~/.local/share
  std::string config_home;  // $XDG_CONFIG_HOME, or ~/.config
  std::string wine_prefix;  // $WINEPREFIX, or ~/.wine
  std::string user;         // $USER, or the name of the process's user
  std::string path;         // $PATH, where editors' programs are looked for
};

// nullopt, with `err` set, when HOME is unset, empty, not an absolute path
// or names the root folder.
std::optional<UserFolders> UserFoldersFromEnvironment(std::string* err);

struct EditorSetup {
  UserFolders folders;
  SyntaxInput keywords;  // unused by uninstall
  // The file extensions (without the dot) that are QVX Basic files; the
  // first is the one of editors that take a single extension.
  std::vector<std::string> extensions = {"bas"};
  std::optional<std::string> notepadpp_dir;  // Notepad++'s program folder
  bool dry_run = false;                      // say what would happen, touch nothing
  bool force = false;  // replace files and entries of the user's in install's places
  bool follow = true;  // false: the editors named are left out of following a download
  // The language server's command line (the program first) that Neovim, Kate
  // and Helix are set up to start; unused by uninstall. Empty: no language
  // server is set up.
  std::vector<std::string> lsp_command;
  // Why the language server is not set up when `lsp_command` is empty (a
  // working folder whose name is not UTF-8); said once per editor.
  std::string lsp_skipped;
  int code_timeout_ms = 60000;  // how long VS Code's command line may take
  // The base folder the keywords were read from, absolute (NormalBaseFolder
  // in install_record.h): a download into it is followed, one into another
  // folder is not. Empty: not known.
  std::string base_folder;
  // Called after each step that changed a file or the record on the way
  // (tests stop the run there to prove every point recoverable); unset in
  // the programs.
  std::function<void()> on_step = {};
};

// Whether `extension` can name files: 1 to 32 ASCII letters, digits, "_",
// "-" or "+" (no dot).
bool IsValidExtension(std::string_view extension);

// One change that install makes to a file of the user's: the bytes
// `removed`, which stood at `at` in the file before, give way to `inserted`.
// Uninstall finds `inserted` again and puts `removed` back, so the file is
// as it was, byte for byte, whatever the user changed elsewhere in it.
struct Splice {
  std::size_t at = 0;
  std::string removed;
  std::string inserted;
};

// `text` with `splices` (in the order of `at`, not overlapping) made.
std::string ApplySplices(std::string_view text, const std::vector<Splice>& splices);
// `text` with `splices` taken back: each inserted text found where it is
// expected (or nearest to it) and its removed text put back. nullopt when
// one of them is no longer in the file as install wrote it.
std::optional<std::string> UndoSplices(std::string_view text, const std::vector<Splice>& splices);

// Extensions that install takes from another mode of an editor, which
// would otherwise claim them: "Geany's FreeBasic filetype" and {"bas"}.
struct TakenOver {
  std::string mode;
  std::vector<std::string> extensions;
};

// An entry of install's in a file that is the user's (Kate's and Helix's
// language server, Geany's extension line).
struct SharedEntry {
  std::string what;  // "the language server", for what install says
  // The changes that put the entry into `current` (nullopt: no file), which
  // holds no entry install wrote. An entry of the user's by the same name is
  // taken over only with `force` (its bytes go into the splice's `removed`,
  // so uninstall gives them back); otherwise nullopt, with `err` saying why.
  std::function<std::optional<std::vector<Splice>>(const std::optional<std::string>& current,
                                                   bool force, std::string* err)>
      add;
  // The changes that take any entry of that name out of `current`, whatever
  // it holds now (for --force); an empty list when there is none.
  std::function<std::optional<std::vector<Splice>>(const std::string& current, std::string* err)>
      take_out;
  // What the changes `add` made take from the editor's other modes; unset
  // when an entry takes nothing.
  std::function<std::vector<TakenOver>(const std::vector<Splice>& splices)> taken_over = {};
  // For --force on an entry the user changed since install wrote it: the
  // changes that take it out of `current` and put back what install took
  // over from the user, as `recorded` (the splices install made) notes it.
  // Unset: `take_out`, and each recorded splice whose inserted text is still
  // found whole is undone.
  std::function<std::optional<std::vector<Splice>>(
      const std::string& current, const std::vector<Splice>& recorded, std::string* err)>
      give_back = {};
};

using MakeBytes = std::function<std::optional<std::string>(std::string* err)>;

// One file of an editor's set: a whole file of install's (`bytes`), or a
// file of the user's with an entry of install's in it (`entry`).
struct PlannedFile {
  std::string path;
  MakeBytes bytes;
  std::optional<SharedEntry> entry = std::nullopt;
};

struct EditorPlan {
  std::vector<PlannedFile> files;
  // Files an earlier install may have written that this one does not
  // (Geany's tags file of another extension): removed when the record shows
  // them as install's own.
  std::vector<std::string> stale;
  std::vector<std::string> notes;  // said after the files
};

// Helpers the plans share.
std::string JoinPath(const std::string& folder, std::string_view name);
bool IsFolder(const std::string& path);
// The program `name` in a folder of the colon-separated `path_list`, or
// empty.
std::string FindProgram(const std::string& path_list, std::string_view name);
// Where install keeps the VS Code package it builds.
std::string VsixPath(const UserFolders& folders);

}  // namespace qvx
