// Helix: the language server and the language in the user's
// languages.toml; Helix colours through the server.
#include "editors/editor_rows.h"
#include "editors/lsp_setup.h"

namespace qvx {
namespace {

EditorSigns HelixSigns(const EditorSetup& setup, bool*) {
  return {{"hx", "helix"}, {JoinPath(setup.folders.config_home, "helix")}};
}

EditorPlan HelixPlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  // Without a command there is nothing to write, so the reason goes out as a note and the plan
  // holds no file. Removing goes on regardless, since uninstall needs the path and the entry to
  // take it out.
  if (!removing && setup.lsp_command.empty()) {
    plan.notes.push_back(setup.lsp_skipped.empty()
                             ? "nothing to set up without the language server's command"
                             : setup.lsp_skipped);
    return plan;
  }
  // With no bytes but an entry, the session splices into the user's file instead of replacing it.
  plan.files.push_back({JoinPath(setup.folders.config_home, "helix/languages.toml"),
                        {},
                        HelixServerEntry(setup.lsp_command, setup.extensions)});
  return plan;
}

}  // namespace

EditorRow HelixRow() {
  return {.editor = Editor::kHelix,
          .id = "helix",
          .display = "Helix",
          .gets = "the language server",
          .signs = HelixSigns,
          .plan = HelixPlan};
}

}  // namespace qvx
