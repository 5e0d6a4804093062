/*
 * Keeps the table of editor rows and answers questions about it: names to editors and back, and
 * whether an editor is present on this machine. Detection runs the row's `signs` function, then
 * looks for its programs on the PATH and its folders on disk. The folders and the PATH come from
 * UserFoldersFromEnvironment, which has to succeed before signs or plans can be worked out. The
 * helpers that the plans share are here too, and the makers they return refer to the setup, which
 * must therefore outlive them.
 */
#include "editors/editor_table.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "editors/editor_install.h"
#include "editors/editor_rows.h"
#include "editors/install_plan.h"

namespace qvx {

const std::vector<EditorRow>& EditorRows() {
  // Built on the first call, so it is ready even for a caller that runs during static
  // initialization. The order here is the order in which names are listed.
  static const std::vector<EditorRow> rows = {
      VimRow(),    NeovimRow(), GtkSourceViewRow(),   KateRow(),  SublimeRow(),
      VsCodeRow(), GeanyRow(),  NotepadPlusPlusRow(), HelixRow(), EmacsRow(),
  };
  return rows;
}

const EditorRow& RowOf(Editor editor) {
  const std::vector<EditorRow>& rows = EditorRows();
  // The result is used without a check for the end, so every value of `Editor` must have a row
  // above.
  return *std::find_if(rows.begin(), rows.end(),
                       [editor](const EditorRow& row) { return row.editor == editor; });
}

std::optional<Editor> ParseEditor(std::string_view name) {
  for (const EditorRow& row : EditorRows()) {
    // The match is exact and case-sensitive: "kate" is found, "Kate" is not.
    if (name == row.id) return row.editor;
  }
  return std::nullopt;
}

const char* EditorName(Editor editor) { return RowOf(editor).id; }

std::vector<Editor> AllEditors() {
  std::vector<Editor> all;
  for (const EditorRow& row : EditorRows()) all.push_back(row.editor);
  return all;
}

std::string EditorNameList(std::string_view separator) {
  std::string out;
  for (const EditorRow& row : EditorRows()) {
    // Adding the separator before each name but the first leaves none at the end: ", " gives "vim,
    // neovim, ..." .
    if (!out.empty()) out += separator;
    out += row.id;
  }
  return out;
}

std::string WhyNotFound(Editor editor, const EditorSetup& setup) {
  bool found = false;
  const EditorSigns signs = RowOf(editor).signs(setup, &found);
  // An empty answer means the editor was found; any one sign is enough.
  if (found) return {};
  for (const std::string& program : signs.programs) {
    if (!FindProgram(setup.folders.path, program).empty()) return {};
  }
  for (const std::string& folder : signs.folders) {
    if (IsFolder(folder)) return {};
  }
  std::vector<std::string> signs_shown = signs.programs;
  for (const std::string& folder : signs.folders)
    signs_shown.push_back(ShownPath(setup.folders, folder));
  // A lone sign reads "X not found", as "neither" needs at least two. Neovim's two give "neither
  // nvim nor ~/.config/nvim found" with the default folders.
  if (signs_shown.size() == 1) return signs_shown.front() + " not found";
  std::string why = "neither ";
  for (size_t i = 0; i < signs_shown.size(); ++i) {
    if (i > 0) why += i + 1 == signs_shown.size() ? " nor " : ", ";
    why += signs_shown[i];
  }
  return why + " found";
}

MakeBytes SyntaxBytes(const EditorSetup& setup, SyntaxFormat format) {
  return [&setup, format](std::string* err) -> std::optional<std::string> {
    // A copy, so the shared keywords keep their own extensions.
    SyntaxInput input = setup.keywords;
    input.extensions = setup.extensions;
    return WriteSyntaxFile(format, input, err);
  };
}

MakeBytes TextBytes(std::function<std::string()> make) {
  return [make = std::move(make)](std::string*) -> std::optional<std::string> { return make(); };
}

bool WithServer(const EditorSetup& setup, bool removing, EditorPlan& plan) {
  // Uninstall must pass even with an empty command, so `removing` comes first.
  if (removing || !setup.lsp_command.empty()) return true;
  if (!setup.lsp_skipped.empty()) plan.notes.push_back(setup.lsp_skipped);
  return false;
}

std::string JoinPath(const std::string& folder, std::string_view name) {
  return folder + "/" + std::string(name);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  // stat follows links, so a link to a folder counts as one; a path that cannot be read counts as
  // absent.
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FindProgram(const std::string& path_list, std::string_view name) {
  size_t at = 0;
  // For "a:b" the parts start at 0 and 2, then `at` becomes 4, past the size of 3, and the loop
  // ends. An empty list gives one empty part.
  while (at <= path_list.size()) {
    size_t end = path_list.find(':', at);
    if (end == std::string::npos) end = path_list.size();
    const std::string folder = path_list.substr(at, end - at);
    // An empty part traditionally means the current folder; it is skipped, so the answer does not
    // depend on where the tool is run.
    if (!folder.empty()) {
      const std::string candidate = JoinPath(folder, name);
      struct stat info {};
      // Folders often carry the execute bit too, so access alone would accept a folder of that
      // name.
      if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    at = end + 1;
  }
  return {};
}

std::string VsixPath(const UserFolders& f) {
  return JoinPath(f.data_home, "qvxkeywords/qvxbasic.vsix");
}

bool IsValidExtension(std::string_view extension) {
  if (extension.empty() || extension.size() > 32) return false;
  // Extensions become parts of file names, so dots, slashes and spaces are refused: "bas" passes,
  // ".bas" does not. Plain ranges keep the test free of the locale.
  return std::all_of(extension.begin(), extension.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '+';
  });
}

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// `path` without ".", ".." or doubled parts and without a final slash, as
// the file system would read it when no link stands in it.
std::string Normal(const std::string& path) {
  // "/a/b/../c/" becomes "/a/c/" here and "/a/c" after the loop, which leaves a lone "/" as it is.
  std::string normal = std::filesystem::path(path).lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

}  // namespace

std::optional<UserFolders> UserFoldersFromEnvironment(std::string* err) {
  UserFolders f;
  f.home = Env("HOME");
  // Normalizing before the comparison also catches forms such as "/." and "//", which mean the
  // root.
  if (f.home.empty() || f.home.front() != '/' || Normal(f.home) == "/") {
    if (err != nullptr) *err = "HOME names no folder: the editors' places are not known";
    return std::nullopt;
  }
  f.home = Normal(f.home);
  // The XDG variables count only when they name an absolute path.
  auto xdg = [](const char* name, const std::string& fallback) {
    const std::string value = Env(name);
    // A relative or empty value falls back to the default below the home folder, which is already
    // normalized.
    return !value.empty() && value.front() == '/' ? Normal(value) : fallback;
  };
  f.data_home = xdg("XDG_DATA_HOME", f.home + "/.local/share");
  f.config_home = xdg("XDG_CONFIG_HOME", f.home + "/.config");
  f.wine_prefix = xdg("WINEPREFIX", f.home + "/.wine");
  f.user = Env("USER");
  // The name becomes one part of the Wine path, so an empty one or one with a slash is replaced by
  // the account's name, or by "user" if there is no account entry.
  if (f.user.empty() || f.user.find('/') != std::string::npos) {
    const passwd* entry = ::getpwuid(::getuid());
    f.user = entry && entry->pw_name ? entry->pw_name : "user";
  }
  f.path = Env("PATH");
  return f;
}

}  // namespace qvx
