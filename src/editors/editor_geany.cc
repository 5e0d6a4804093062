// Geany: a custom filetype, its tags, and an entry in the user's
// filetype_extensions.conf.
#include <filesystem>

#include "base/text_codec.h"
#include "editors/editor_rows.h"
#include "editors/formats/completion_files.h"
#include "editors/geany_extensions.h"

namespace qvx {
namespace {

namespace fs = std::filesystem;

EditorSigns GeanySigns(const EditorSetup& setup, bool*) {
  return {{"geany"}, {JoinPath(setup.folders.config_home, "geany")}};
}

EditorPlan GeanyPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  const std::string root = JoinPath(setup.folders.config_home, "geany");
  plan.files.push_back(
      {JoinPath(root, std::string("filedefs/filetypes.") + kGeanyFiletypeName + ".conf"),
       TextBytes([&setup] { return WriteGeanyFiletype(setup.keywords, setup.extensions); })});
  // Geany takes a tags file for the filetype of its name's extension.
  const std::string tags_name = "qvxbasic." + setup.extensions.front() + ".tags";
  plan.files.push_back({JoinPath(root, "tags/" + tags_name),
                        TextBytes([&setup] { return WriteGeanyTags(setup.keywords); })});
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(JoinPath(root, "tags"), ignored)) {
    const std::string name = entry.path().filename().string();
    if (name != tags_name && name.starts_with("qvxbasic.") && name.ends_with(".tags")) {
      plan.stale.push_back(entry.path().string());
    }
  }
  plan.files.push_back(
      {JoinPath(root, "filetype_extensions.conf"), {}, GeanyExtensionEntry(setup.extensions)});
  return plan;
}

std::string GeanyNextStep(const EditorSetup&) {
  return "files that Geany reopens from its last session keep their old filetype: close and "
         "open them again, or choose Document > Set Filetype > QVXBasic";
}

// Geany's lexers read no word with "$", a blank or a letter beyond ASCII,
// and take a word that starts with a digit for a number.
std::string GeanyLimits(const EditorSetup& setup) {
  const std::vector<std::u16string> words = GeanyUncolouredKeywords(setup.keywords);
  if (words.empty()) return {};
  std::string shown;
  for (size_t i = 0; i < words.size() && i < 3; ++i) {
    shown += (i > 0 ? ", " : "") + ToUtf8(words[i]);
  }
  if (words.size() > 3) shown += ", ...";
  return "geany leaves " + std::to_string(words.size()) +
         (words.size() == 1 ? " keyword" : " keywords") + " (" + shown +
         ") uncoloured: its lexers read no word with \"$\", a blank or a letter beyond ASCII "
         "and take a word that starts with a digit for a number (Geany still completes them)";
}

}  // namespace

EditorRow GeanyRow() {
  return {.editor = Editor::kGeany,
          .id = "geany",
          .display = "Geany",
          .gets = "a filetype with highlighting, completion and its extension",
          .signs = GeanySigns,
          .plan = GeanyPlan,
          .next_step = GeanyNextStep,
          .limits = GeanyLimits};
}

}  // namespace qvx
