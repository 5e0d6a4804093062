// The editors install serves, one row each: its name on the command line,
// the name people know it by, how install finds it, what it gets, and what
// it needs besides its files (a next step for the user, a command around
// install and uninstall, what the follow must know). The command line's name
// lists, its help, the shell completion and the manual page are made from
// these rows. Each editor's row, plan and own code are one file,
// editor_NAME.cc; the table in editor_table.cc lists the rows.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
  kHelix,
  kEmacs,
};

struct EditorSetup;
struct EditorPlan;

// How install finds an editor when none is named: a program of these names
// on PATH, or one of these user folders.
struct EditorSigns {
  std::vector<std::string> programs;
  std::vector<std::string> folders;
};

// What a row's hooks may do while install or uninstall runs for its editor.
struct EditorHooks {
  const EditorSetup& setup;
  std::function<void(const std::string& line)> say;   // a line of the editor's
  std::function<void(const std::string& line)> fail;  // the same, and the editor failed
  // Whether the file at `path` holds the bytes the record shows install
  // wrote there.
  std::function<bool(const std::string& path)> installed;
};

struct EditorRow {
  Editor editor;
  const char* id;       // its name on the command line: "vim"
  const char* display;  // "Vim"
  const char* gets;     // what install gives it, for the help text
  // The signs of the editor on this system; an editor whose program folder
  // is found some other way (Notepad++ under Wine) says so with `found`.
  EditorSigns (*signs)(const EditorSetup& setup, bool* found);
  // The files of the editor. `removing`: the plan of uninstall, which takes
  // out whatever an install of any setup may have written.
  EditorPlan (*plan)(const EditorSetup& setup, bool removing);
  // The editor's own mode that claims these extensions where install's
  // files win over it ("Vim's BASIC filetypes" for bas, bi and bm); null
  // when it has none that install takes over, or (Geany) when the entry in
  // the user's file tells.
  const char* own_mode = nullptr;
  std::vector<std::string> own_extensions = {};
  // What the user still has to do before the editor serves QVX Basic files
  // (one line of install's summary); null, or an empty line, when nothing.
  std::string (*next_step)(const EditorSetup& setup) = nullptr;
  // What install's files can't do in the editor with these keywords (one
  // line of install's summary); null, or an empty line, when nothing.
  std::string (*limits)(const EditorSetup& setup) = nullptr;
  // Run once install has put the editor's files in place, and before
  // uninstall takes them away (VS Code's package goes in and out through
  // its own command line).
  void (*after_install)(const EditorHooks& hooks) = nullptr;
  void (*before_uninstall)(const EditorHooks& hooks) = nullptr;
  // For the follow: the program folder an install was given, found from
  // `written`, a file the record notes for the editor (Notepad++'s
  // completion file lies in its program folder); nullopt when that file
  // tells none.
  std::optional<std::string> (*program_folder_of)(const std::string& written) = nullptr;
};

// Every row, in the order of `Editor`.
const std::vector<EditorRow>& EditorRows();
const EditorRow& RowOf(Editor editor);

// The editor named `name` exactly ("vim", "notepadpp"); nullopt for any
// other name.
std::optional<Editor> ParseEditor(std::string_view name);
const char* EditorName(Editor editor);
// Every editor, in the order of `Editor`.
std::vector<Editor> AllEditors();
// The names of every editor joined by `separator`: "vim, neovim, ...".
std::string EditorNameList(std::string_view separator);

// Why `editor` is not served when none is named: empty when its program or
// a user folder of it is found.
std::string WhyNotFound(Editor editor, const EditorSetup& setup);

}  // namespace qvx
