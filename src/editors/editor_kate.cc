// Kate, KWrite and KDevelop: a KSyntaxHighlighting definition, and the
// language server in the LSP client's settings.json (a file of the user's).
#include "editors/editor_rows.h"
#include "editors/lsp_setup.h"

namespace qvx {
namespace {

EditorSigns KateSigns(const EditorSetup& setup, bool*) {
  return {{"kate", "kwrite", "kdevelop"},
          {JoinPath(setup.folders.data_home, "org.kde.syntax-highlighting"),
           JoinPath(setup.folders.data_home, "katepart5")}};
}

EditorPlan KatePlan(const EditorSetup& setup, bool removing) {
  EditorPlan plan;
  // The maker that SyntaxBytes returns holds a reference to `setup`, so `setup` must outlive the
  // plan.
  plan.files.push_back(
      {JoinPath(setup.folders.data_home, "org.kde.syntax-highlighting/syntax/qvxbasic.xml"),
       SyntaxBytes(setup, SyntaxFormat::kKate)});
  // On uninstall this is true even with an empty command; otherwise a run without the server's
  // command would leave install's entry behind.
  if (WithServer(setup, removing, plan)) {
    // The empty second member means there are no whole-file bytes: settings.json is the user's, so
    // only the entry in the third member is put in or taken out.
    plan.files.push_back({JoinPath(setup.folders.config_home, "kate/lspclient/settings.json"),
                          {},
                          KateServerEntry(setup.lsp_command)});
  }
  return plan;
}

std::string KateNextStep(const EditorSetup& setup) {
  // Without a command the plan sets up no server, so there is nothing for the user to allow.
  if (setup.lsp_command.empty()) return {};
  return "Kate asks before it starts the language server for a QVX Basic file: answer yes, or "
         "allow it under Settings > Configure Kate > LSP Client > Allowed & Blocked Servers";
}

}  // namespace

EditorRow KateRow() {
  return {.editor = Editor::kKate,
          .id = "kate",
          .display = "Kate",
          .gets = "highlighting and the language server",
          .signs = KateSigns,
          .plan = KatePlan,
          .own_mode = "KSyntaxHighlighting's FreeBASIC",
          .own_extensions = {"bas", "bi"},
          .next_step = KateNextStep};
}

}  // namespace qvx
