// The editors install serves, one row each: its name on the command line,
// the name people know it by, how install finds it and what it gets. The
// command line's name lists, its help and the shell completion are made from
// these rows, so an editor more is one value of `Editor` and one row in
// editor_plans.cc (with its plan there).
#pragma once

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
  kHelix
};

struct EditorSetup;
struct EditorPlan;

// How install finds an editor when none is named: a program of these names
// on PATH, or one of these user folders.
struct EditorSigns {
  std::vector<std::string> programs;
  std::vector<std::string> folders;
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

}  // namespace qvx
