// Sublime Text: the syntax, its completions and its settings in the User
// package.
#include "editors/editor_rows.h"
#include "editors/formats/completion_files.h"

namespace qvx {
namespace {

EditorSigns SublimeSigns(const EditorSetup& setup, bool*) {
  // Finding either program or the configuration folder is enough to count the editor as present.
  return {{"subl", "sublime_text"}, {JoinPath(setup.folders.config_home, "sublime-text")}};
}

EditorPlan SublimePlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  const std::string user = JoinPath(setup.folders.config_home, "sublime-text/Packages/User");
  // This maker may report an error, while the two below go through TextBytes and cannot. All three
  // read `setup` when called, so it must outlive the plan.
  plan.files.push_back(
      {JoinPath(user, "qvxbasic.sublime-syntax"), SyntaxBytes(setup, SyntaxFormat::kSublime)});
  plan.files.push_back({JoinPath(user, "qvxbasic.sublime-completions"),
                        TextBytes([&setup] { return WriteSublimeCompletions(setup.keywords); })});
  // Its name differs from the two qvxbasic files, and uninstall needs the same path as install, so
  // a rename would lose track of the installed file.
  plan.files.push_back({JoinPath(user, "QVX Basic.sublime-settings"),
                        TextBytes([&setup] { return WriteSublimeSettings(setup.keywords); })});
  return plan;
}

}  // namespace

EditorRow SublimeRow() {
  // Designated members must stay in the order EditorRow declares them; those left out keep their
  // defaults.
  return {.editor = Editor::kSublime,
          .id = "sublime",
          .display = "Sublime Text",
          .gets = "highlighting and completion",
          .signs = SublimeSigns,
          .plan = SublimePlan};
}

}  // namespace qvx
