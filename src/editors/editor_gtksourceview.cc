// GtkSourceView 4 and 5, the highlighting of GNOME Text Editor, gedit,
// Mousepad, Pluma and others: one language file for each version.
#include "editors/editor_rows.h"

namespace qvx {
namespace {

EditorSigns GtkSourceViewSigns(const EditorSetup& setup, bool*) {
  return {{"gedit", "gnome-text-editor", "mousepad", "pluma", "xed", "gnome-builder"},
          {JoinPath(setup.folders.data_home, "gtksourceview-4"),
           JoinPath(setup.folders.data_home, "gtksourceview-5")}};
}

EditorPlan GtkSourceViewPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  for (const char* version : {"4", "5"}) {
    plan.files.push_back(
        {JoinPath(setup.folders.data_home,
                  std::string("gtksourceview-") + version + "/language-specs/qvxbasic.lang"),
         SyntaxBytes(setup, SyntaxFormat::kGtkSourceView)});
  }
  return plan;
}

// Mousepad starts with the colour scheme "None", which colours nothing, QVX
// Basic included; GNOME Text Editor and gedit colour with their default one.
std::string GtkSourceViewNextStep(const EditorSetup& setup) {
  if (FindProgram(setup.folders.path, "mousepad").empty()) return {};
  return "Mousepad colours QVX Basic files only under a colour scheme: choose one under "
         "View > Color Scheme (its first, None, colours nothing)";
}

}  // namespace

EditorRow GtkSourceViewRow() {
  return {.editor = Editor::kGtkSourceView,
          .id = "gtksourceview",
          .display = "GtkSourceView editors (GNOME Text Editor, gedit, Mousepad)",
          .gets = "highlighting",
          .signs = GtkSourceViewSigns,
          .plan = GtkSourceViewPlan,
          .next_step = GtkSourceViewNextStep};
}

}  // namespace qvx
