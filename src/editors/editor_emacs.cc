// Emacs: the package qvxbasic-mode in a folder of its own below the user's
// package-user-dir (elpa/ in the Emacs folder), which Emacs activates at
// start-up, so no line of init.el is needed.
#include <sys/stat.h>

#include "editors/editor_install.h"
#include "editors/editor_rows.h"
#include "editors/formats/emacs_mode.h"

namespace qvx {
namespace {

bool Exists(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0;
}

// The Emacs folder as Emacs 27 and later choose it: ~/.emacs.d when it (or
// ~/.emacs) exists, else $XDG_CONFIG_HOME/emacs when that exists, else
// ~/.emacs.d.
std::string EmacsFolder(const UserFolders& folders) {
  const std::string dot = JoinPath(folders.home, ".emacs.d");
  const std::string xdg = JoinPath(folders.config_home, "emacs");
  if (Exists(dot) || Exists(JoinPath(folders.home, ".emacs")) || !Exists(xdg)) return dot;
  return xdg;
}

std::string PackageFolder(const std::string& emacs_folder) {
  return JoinPath(emacs_folder,
                  std::string("elpa/") + kEmacsPackageName + "-" + kEmacsPackageVersion);
}

EditorSigns EmacsSigns(const EditorSetup& setup, bool*) {
  return {{"emacs"},
          {JoinPath(setup.folders.home, ".emacs.d"), JoinPath(setup.folders.config_home, "emacs")}};
}

void AddPackage(EditorPlan& plan, const std::string& emacs_folder, const EditorSetup& setup) {
  const std::string folder = PackageFolder(emacs_folder);
  const std::string name = kEmacsPackageName;
  plan.files.push_back({JoinPath(folder, name + ".el"), TextBytes([&setup] {
                          SyntaxInput input = setup.keywords;
                          input.extensions = setup.extensions;
                          return WriteEmacsMode(input);
                        })});
  plan.files.push_back({JoinPath(folder, name + "-pkg.el"),
                        TextBytes([] { return WriteEmacsPackageDescription(); })});
  plan.files.push_back({JoinPath(folder, name + "-autoloads.el"), TextBytes([&setup] {
                          return WriteEmacsAutoloads(setup.extensions, setup.lsp_command);
                        })});
}

// Uninstall looks in both folders Emacs may use, as the choice may have
// changed since install.
EditorPlan EmacsPlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  if (!removing) {
    AddPackage(plan, EmacsFolder(setup.folders), setup);
    if (setup.lsp_command.empty() && !setup.lsp_skipped.empty())
      plan.notes.push_back(setup.lsp_skipped);
    return plan;
  }
  AddPackage(plan, JoinPath(setup.folders.home, ".emacs.d"), setup);
  // An XDG folder outside the home is never written, so never looked at.
  if (setup.folders.config_home.starts_with(setup.folders.home + "/"))
    AddPackage(plan, JoinPath(setup.folders.config_home, "emacs"), setup);
  return plan;
}

// Emacs activates the package at start-up; eglot, though, starts the
// language server only when asked.
std::string EmacsNextStep(const EditorSetup& setup) {
  if (setup.lsp_command.empty()) return {};
  return "in a QVX Basic buffer, M-x eglot starts the language server";
}

}  // namespace

EditorRow EmacsRow() {
  return {.editor = Editor::kEmacs,
          .id = "emacs",
          .display = "Emacs",
          .gets = "a major mode with highlighting and completion, and eglot's language server",
          .signs = EmacsSigns,
          .plan = EmacsPlan,
          .next_step = EmacsNextStep};
}

}  // namespace qvx
