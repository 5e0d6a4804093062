// Each editor's row and plan, one place per editor: how install finds it and
// which files it gets. The table at the end holds the rows in the order of
// `Editor`.
#include <filesystem>

#include "editors/editor_table.h"
#include "editors/formats/completion_files.h"
#include "editors/formats/syntax_file.h"
#include "editors/geany_extensions.h"
#include "editors/install_plan.h"
#include "editors/lsp_setup.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

// The syntax file of `format` for the setup's keywords and extensions.
MakeBytes Syntax(const EditorSetup& setup, SyntaxFormat format) {
  // Nothing is generated until the returned maker is called. It keeps `setup` by reference, so the
  // setup must outlive every plan built from it, while `format` is copied because the parameter is
  // gone by then.
  return [&setup, format](std::string* err) -> std::optional<std::string> {
    // Works on a copy, so setting the extensions does not change the keywords that the other
    // makers share.
    SyntaxInput input = setup.keywords;
    input.extensions = setup.extensions;
    return WriteSyntaxFile(format, input, err);
  };
}

MakeBytes Text(std::function<std::string()> make) {
  // Fits a generator that cannot fail to the MakeBytes form: the error argument is ignored and the
  // result always holds a value. `make` is moved in, but what it captured by reference must still
  // live when it is called.
  return [make = std::move(make)](std::string*) -> std::optional<std::string> { return make(); };
}

// The language server is set up only with a command; uninstall takes it out
// whatever command install gave it.
bool WithServer(const EditorSetup& setup, bool removing, EditorPlan& plan) {
  // `removing` is tested first, so uninstall with an empty command still plans the server's file
  // or entry, and adds no note. Install with an empty command gives false, with a note only when
  // `lsp_skipped` holds a reason.
  if (removing || !setup.lsp_command.empty()) return true;
  if (!setup.lsp_skipped.empty()) plan.notes.push_back(setup.lsp_skipped);
  return false;
}

void AddVimFiles(EditorPlan& plan, const std::string& root, const EditorSetup& setup) {
  // The syntax file depends on both keywords and extensions, ftdetect on the extensions alone, and
  // the two ftplugin files on the keywords alone. All four names are fixed, so a new set of
  // extensions rewrites the same paths.
  plan.files.push_back({JoinPath(root, "syntax/qvxbasic.vim"), Syntax(setup, SyntaxFormat::kVim)});
  plan.files.push_back({JoinPath(root, "ftdetect/qvxbasic.vim"),
                        Text([&setup] { return WriteVimFtdetect(setup.extensions); })});
  plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.vim"),
                        Text([&setup] { return WriteVimFtplugin(setup.keywords); })});
  plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.tags"),
                        Text([&setup] { return WriteVimTags(setup.keywords); })});
}

// --- Vim -------------------------------------------------------------------

EditorSigns VimSigns(const EditorSetup& setup, bool*) {
  // Programs are looked for on the PATH and folders on disk, and one hit is enough.
  return {{"vim", "gvim"}, {JoinPath(setup.folders.home, ".vim")}};
}

EditorPlan VimPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  // Vim's folder hangs off the home folder, not the XDG configuration folder that Neovim uses.
  AddVimFiles(plan, JoinPath(setup.folders.home, ".vim"), setup);
  return plan;
}

// --- Neovim: Vim's files, and a Lua ftplugin that starts the server --------

EditorSigns NeovimSigns(const EditorSetup& setup, bool*) {
  return {{"nvim"}, {JoinPath(setup.folders.config_home, "nvim")}};
}

EditorPlan NeovimPlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  const std::string root = JoinPath(setup.folders.config_home, "nvim");
  AddVimFiles(plan, root, setup);
  // Tested after AddVimFiles, so a missing server command costs only the Lua file and never the
  // highlighting.
  if (WithServer(setup, removing, plan)) {
    plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.lua"),
                          Text([&setup] { return WriteNeovimLspFtplugin(setup.lsp_command); })});
  }
  return plan;
}

// --- GtkSourceView 4 and 5 (gedit, GNOME Text Editor, Mousepad, ...) -------

EditorSigns GtkSourceViewSigns(const EditorSetup& setup, bool*) {
  return {{"gedit", "gnome-text-editor", "mousepad", "pluma", "xed", "gnome-builder"},
          {JoinPath(setup.folders.data_home, "gtksourceview-4"),
           JoinPath(setup.folders.data_home, "gtksourceview-5")}};
}

EditorPlan GtkSourceViewPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  // Both versions get their file whichever folder exists, so a version that arrives later finds it
  // in place. For "5" the path is gtksourceview-5/language-specs/qvxbasic.lang below the data
  // folder.
  for (const char* version : {"4", "5"}) {
    plan.files.push_back(
        {JoinPath(setup.folders.data_home,
                  std::string("gtksourceview-") + version + "/language-specs/qvxbasic.lang"),
         Syntax(setup, SyntaxFormat::kGtkSourceView)});
  }
  return plan;
}

// --- Kate (KSyntaxHighlighting, and its LSP client's settings.json) --------

EditorSigns KateSigns(const EditorSetup& setup, bool*) {
  return {{"kate", "kwrite", "kdevelop"},
          {JoinPath(setup.folders.data_home, "org.kde.syntax-highlighting"),
           JoinPath(setup.folders.data_home, "katepart5")}};
}

EditorPlan KatePlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  plan.files.push_back(
      {JoinPath(setup.folders.data_home, "org.kde.syntax-highlighting/syntax/qvxbasic.xml"),
       Syntax(setup, SyntaxFormat::kKate)});
  // When removing, the entry is planned even though `lsp_command` may be empty, so the settings
  // entry is not forgotten.
  if (WithServer(setup, removing, plan)) {
    // An empty maker marks a file shared with the user: the third member describes one entry in
    // it, and the rest of settings.json is not install's to write.
    plan.files.push_back({JoinPath(setup.folders.config_home, "kate/lspclient/settings.json"),
                          {},
                          KateServerEntry(setup.lsp_command)});
  }
  return plan;
}

// --- Sublime Text ----------------------------------------------------------

EditorSigns SublimeSigns(const EditorSetup& setup, bool*) {
  return {{"subl", "sublime_text"}, {JoinPath(setup.folders.config_home, "sublime-text")}};
}

EditorPlan SublimePlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  // All three files go into the User package. None of them depends on the server, so the plan is
  // the same for install and uninstall.
  const std::string user = JoinPath(setup.folders.config_home, "sublime-text/Packages/User");
  plan.files.push_back(
      {JoinPath(user, "qvxbasic.sublime-syntax"), Syntax(setup, SyntaxFormat::kSublime)});
  plan.files.push_back({JoinPath(user, "qvxbasic.sublime-completions"),
                        Text([&setup] { return WriteSublimeCompletions(setup.keywords); })});
  plan.files.push_back({JoinPath(user, "QVX Basic.sublime-settings"),
                        Text([&setup] { return WriteSublimeSettings(setup.keywords); })});
  return plan;
}

// --- VS Code: a package that its command line installs ---------------------

EditorSigns VsCodeSigns(const EditorSetup& setup, bool*) {
  return {{"code"}, {JoinPath(setup.folders.home, ".vscode")}};
}

EditorPlan VsCodePlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  // The package is built as one file in the tool's own data folder, since VS Code takes it from
  // there through its command line. Building it can fail, so this maker passes `err` on instead of
  // going through Text.
  plan.files.push_back({VsixPath(setup.folders), [&setup](std::string* err) {
                          return WriteVsCodeExtension(setup.keywords, setup.extensions, err);
                        }});
  return plan;
}

// --- Geany: a custom filetype, its tags, and a line in the user's
// filetype_extensions.conf -------------------------------------------------

EditorSigns GeanySigns(const EditorSetup& setup, bool*) {
  return {{"geany"}, {JoinPath(setup.folders.config_home, "geany")}};
}

EditorPlan GeanyPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  const std::string root = JoinPath(setup.folders.config_home, "geany");
  // The filetype's name is part of the file name, so a change to kGeanyFiletypeName moves this
  // file to another path.
  plan.files.push_back(
      {JoinPath(root, std::string("filedefs/filetypes.") + kGeanyFiletypeName + ".conf"),
       Text([&setup] { return WriteGeanyFiletype(setup.keywords, setup.extensions); })});
  // Geany takes a tags file for the filetype of its name's extension.
  const std::string tags_name = "qvxbasic." + setup.extensions.front() + ".tags";
  // The name follows the first extension, so the list must not be empty and its order matters:
  // with "bas" first the file is tags/qvxbasic.bas.tags.
  plan.files.push_back({JoinPath(root, "tags/" + tags_name),
                        Text([&setup] { return WriteGeanyTags(setup.keywords); })});
  std::error_code ignored;
  // The error code keeps a missing tags folder from throwing: the iterator then equals the end and
  // the loop does not run.
  for (const auto& entry : fs::directory_iterator(JoinPath(root, "tags"), ignored)) {
    const std::string name = entry.path().filename().string();
    // Finds tags files named for an earlier first extension. If "bas" was first and "bi" is now,
    // qvxbasic.bas.tags is listed and qvxbasic.bi.tags is kept. A tags file without the
    // "qvxbasic." prefix is passed over.
    if (name != tags_name && name.starts_with("qvxbasic.") && name.ends_with(".tags")) {
      // Only listed here; the plan itself deletes nothing.
      plan.stale.push_back(entry.path().string());
    }
  }
  // The user's own file again, so it has no maker, just an entry built from the extensions.
  plan.files.push_back(
      {JoinPath(root, "filetype_extensions.conf"), {}, GeanyExtensionEntry(setup.extensions)});
  return plan;
}

// --- Notepad++ under Wine --------------------------------------------------

std::string WineAppData(const UserFolders& f) {
  return JoinPath(f.wine_prefix, "drive_c/users/" + f.user + "/AppData/Roaming/Notepad++");
}

std::optional<std::string> NotepadPlusPlusDir(const EditorSetup& setup) {
  // A folder named in the setup comes before any search and is returned even if it does not exist.
  // Otherwise the first of the two usual folders found in the prefix is taken.
  if (setup.notepadpp_dir) return setup.notepadpp_dir;
  for (const char* folder :
       {"drive_c/Program Files/Notepad++", "drive_c/Program Files (x86)/Notepad++"}) {
    const std::string dir = JoinPath(setup.folders.wine_prefix, folder);
    if (IsFolder(dir)) return dir;
  }
  return std::nullopt;
}

EditorSigns NotepadPlusPlusSigns(const EditorSetup& setup, bool* found) {
  // With no program names to search the PATH for, a known program folder is reported through
  // `found`, and the AppData folder is the only other sign.
  if (NotepadPlusPlusDir(setup)) *found = true;
  return {{}, {WineAppData(setup.folders)}};
}

EditorPlan NotepadPlusPlusPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  plan.files.push_back({JoinPath(WineAppData(setup.folders), "userDefineLangs/qvxbasic.udl.xml"),
                        Syntax(setup, SyntaxFormat::kNotepadPlusPlus)});
  // The completion file belongs in the program's folder, so without one the plan keeps the
  // language file and tells the user how to place the other by hand.
  if (const auto dir = NotepadPlusPlusDir(setup)) {
    plan.files.push_back(
        {JoinPath(*dir, std::string("autoCompletion/") + kNotepadPlusPlusCompletionName),
         Text([&setup] { return WriteNotepadPlusPlusCompletion(setup.keywords); })});
  } else {
    plan.notes.push_back(
        "no Notepad++ program folder found for its completion file: write it with "
        "\"qvxkeywords-cli completion notepadpp -o 'QVX Basic.xml'\" and copy it into the "
        "autoCompletion folder of Notepad++, or give --notepadpp-dir DIR");
  }
  return plan;
}

// --- Helix: the language server in the user's languages.toml ---------------

EditorSigns HelixSigns(const EditorSetup& setup, bool*) {
  return {{"hx", "helix"}, {JoinPath(setup.folders.config_home, "helix")}};
}

EditorPlan HelixPlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  // Helix gets nothing but the server entry, so an install without a command has an empty plan.
  // WithServer would stay silent when `lsp_skipped` is empty; here a note is added either way, so
  // the user learns why no file was written. Uninstall goes on to the entry below.
  if (!removing && setup.lsp_command.empty()) {
    plan.notes.push_back(setup.lsp_skipped.empty()
                             ? "nothing to set up without the language server's command"
                             : setup.lsp_skipped);
    return plan;
  }
  // The languages.toml is the user's file, so only an entry is planned.
  plan.files.push_back({JoinPath(setup.folders.config_home, "helix/languages.toml"),
                        {},
                        HelixServerEntry(setup.lsp_command, setup.extensions)});
  return plan;
}

// The members are given by position, so a new one in the middle of EditorRow shifts every row
// here. Rows that stop after the plan leave the remaining members at their defaults. The table is
// built during static initialization, so static initializers in other files must not rely on it.
const std::vector<EditorRow> kRows = {
    {Editor::kVim,
     "vim",
     "Vim",
     "highlighting, completion and the file association",
     VimSigns,
     VimPlan,
     "Vim's BASIC filetypes (basic, freebasic, qb64, vb)",
     {"bas", "bi", "bm"}},
    {Editor::kNeovim,
     "neovim",
     "Neovim",
     "Vim's files and the language server",
     NeovimSigns,
     NeovimPlan,
     "Neovim's BASIC filetypes (basic, freebasic, qb64, vb)",
     {"bas", "bi", "bm"}},
    {Editor::kGtkSourceView, "gtksourceview", "GtkSourceView",
     "highlighting (gedit, GNOME Text Editor, Mousepad and others)", GtkSourceViewSigns,
     GtkSourceViewPlan},
    {Editor::kKate,
     "kate",
     "Kate",
     "highlighting and the language server",
     KateSigns,
     KatePlan,
     "KSyntaxHighlighting's FreeBASIC",
     {"bas", "bi"}},
    {Editor::kSublime, "sublime", "Sublime Text", "highlighting and completion", SublimeSigns,
     SublimePlan},
    {Editor::kVsCode, "vscode", "VS Code", "an extension with highlighting and completion",
     VsCodeSigns, VsCodePlan},
    {Editor::kGeany, "geany", "Geany", "a filetype with highlighting, completion and its extension",
     GeanySigns, GeanyPlan},
    {Editor::kNotepadPlusPlus,
     "notepadpp",
     "Notepad++",
     "highlighting and completion, under Wine",
     NotepadPlusPlusSigns,
     NotepadPlusPlusPlan,
     "Notepad++'s FreeBASIC",
     {"bas", "bi"}},
    {Editor::kHelix, "helix", "Helix", "the language server", HelixSigns, HelixPlan},
};

}  // namespace

// The table lives as long as the program, so callers may keep references to its rows.
const std::vector<EditorRow>& EditorRows() { return kRows; }

}  // namespace qvx
