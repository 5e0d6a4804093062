// Neovim: Vim's files below its configuration folder, and a Lua ftplugin
// that starts the language server.
#include "editors/editor_rows.h"
#include "editors/lsp_setup.h"

namespace qvx {
namespace {

EditorSigns NeovimSigns(const EditorSetup& setup, bool*) {
  // Either sign is enough for WhyNotFound: a program on the PATH, or the folder left by an earlier
  // run.
  return {{"nvim"}, {JoinPath(setup.folders.config_home, "nvim")}};
}

EditorPlan NeovimPlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  const std::string root = JoinPath(setup.folders.config_home, "nvim");
  AddVimFiles(plan, root, setup);
  // This comes after Vim's files, so those are planned even when there is no server command and
  // only a note is added.
  if (WithServer(setup, removing, plan)) {
    // Unlike Kate's settings, this is a whole file of install's own. The lambda reads the command
    // when the bytes are made, so `setup` must still be alive then.
    plan.files.push_back({JoinPath(root, "ftplugin/qvxbasic.lua"), TextBytes([&setup] {
                            return WriteNeovimLspFtplugin(setup.lsp_command);
                          })});
  }
  return plan;
}

}  // namespace

EditorRow NeovimRow() {
  return {.editor = Editor::kNeovim,
          .id = "neovim",
          .display = "Neovim",
          .gets = "Vim's files and the language server",
          .signs = NeovimSigns,
          .plan = NeovimPlan,
          .own_mode = "Neovim's BASIC filetypes (basic, freebasic, qb64, vb)",
          .own_extensions = {"bas", "bi", "bm"}};
}

}  // namespace qvx
