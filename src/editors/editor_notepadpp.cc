// Notepad++ under Wine: the user-defined language in the prefix's AppData,
// and the completion file in the program's own folder.
#include <filesystem>

#include "editors/editor_rows.h"
#include "editors/formats/completion_files.h"

namespace qvx {
namespace {

std::string WineAppData(const UserFolders& f) {
  // With home /home/user, the default prefix and user "user", this is
  // /home/user/.wine/drive_c/users/user/AppData/Roaming/Notepad++. A slash in the user name would
  // add folder levels, which is why UserFoldersFromEnvironment turns down such a USER.
  return JoinPath(f.wine_prefix, "drive_c/users/" + f.user + "/AppData/Roaming/Notepad++");
}

std::optional<std::string> NotepadPlusPlusDir(const EditorSetup& setup) {
  // A folder given in the setup wins and is not tested for existence; only the two usual places
  // below go through IsFolder.
  if (setup.notepadpp_dir) return setup.notepadpp_dir;
  for (const char* folder :
       {"drive_c/Program Files/Notepad++", "drive_c/Program Files (x86)/Notepad++"}) {
    const std::string dir = JoinPath(setup.folders.wine_prefix, folder);
    if (IsFolder(dir)) return dir;
  }
  return std::nullopt;
}

EditorSigns NotepadPlusPlusSigns(const EditorSetup& setup, bool* found) {
  // The program lies inside the Wine prefix, not on the PATH, so it is reported through `found`.
  // The flag is only ever raised here, and WhyNotFound then skips the other signs.
  if (NotepadPlusPlusDir(setup)) *found = true;
  return {{}, {WineAppData(setup.folders)}};
}

EditorPlan NotepadPlusPlusPlan(const EditorSetup& setup, bool) {
  EditorPlan plan;
  plan.files.push_back({JoinPath(WineAppData(setup.folders), "userDefineLangs/qvxbasic.udl.xml"),
                        SyntaxBytes(setup, SyntaxFormat::kNotepadPlusPlus)});
  // The language file above needs only the user's AppData, so it is planned even when the program
  // folder is unknown.
  if (const auto dir = NotepadPlusPlusDir(setup)) {
    plan.files.push_back(
        {JoinPath(*dir, std::string("autoCompletion/") + kNotepadPlusPlusCompletionName),
         TextBytes([&setup] { return WriteNotepadPlusPlusCompletion(setup.keywords); })});
  } else {
    plan.notes.push_back(
        "no Notepad++ program folder found for its completion file: write it with "
        "\"qvxkeywords-cli completion notepadpp -o 'QVX Basic.xml'\" and copy it into the "
        "autoCompletion folder of Notepad++, or give --notepadpp-dir DIR");
  }
  return plan;
}

// The program folder an install wrote the completion file into (it may
// have been named on the command line), so the follow writes there again.
std::optional<std::string> NotepadPlusPlusFolderOf(const std::string& written) {
  const std::filesystem::path path(written);
  // Both the file name and its folder must match, so the language file in userDefineLangs yields
  // nothing. This undoes the path NotepadPlusPlusPlan builds: DIR/autoCompletion/NAME gives back
  // DIR, and the two must change together.
  if (path.filename() != kNotepadPlusPlusCompletionName ||
      path.parent_path().filename() != "autoCompletion") {
    return std::nullopt;
  }
  return path.parent_path().parent_path().string();
}

}  // namespace

EditorRow NotepadPlusPlusRow() {
  return {.editor = Editor::kNotepadPlusPlus,
          .id = "notepadpp",
          .display = "Notepad++",
          .gets = "highlighting and completion, under Wine",
          .signs = NotepadPlusPlusSigns,
          .plan = NotepadPlusPlusPlan,
          .own_mode = "Notepad++'s FreeBASIC",
          .own_extensions = {"bas", "bi"},
          .program_folder_of = NotepadPlusPlusFolderOf};
}

}  // namespace qvx
