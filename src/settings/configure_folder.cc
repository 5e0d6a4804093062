/*
 * Asks for the base folder and takes it over into the settings. The current folder, shortened for
 * the chooser, goes in as the starting point; the answer is checked in full before the settings
 * change, so a refusal leaves them untouched.
 */
#include "settings/configure_folder.h"

#include "base/path_parts.h"

namespace qvx {

namespace {
constexpr size_t kMaxChooserPath = 259;

// "/", "\" or a drive root such as "C:\" keeps its separator.
bool IsRoot(std::u16string_view path) {
  // Enough for one character, since the caller has already found it to be a separator.
  if (path.size() == 1) return true;
  return path.size() == 3 && path[1] == u':' && IsPathSeparator(path[2]);
}
}  // namespace

std::u16string ChooserInitialFolder(std::u16string_view base_folder) {
  std::u16string_view folder = base_folder.substr(0, kMaxChooserPath);
  // Runs after the cut, so a separator left at the end by it goes too: "/home/a/" gives "/home/a".
  if (!folder.empty() && IsPathSeparator(folder.back()) && !IsRoot(folder)) folder.remove_suffix(1);
  return std::u16string(folder);
}

std::u16string ChooserAnswer(std::u16string_view chosen_path) {
  std::u16string answer(chosen_path);
  if (!answer.empty() && !IsPathSeparator(answer.back())) answer += u'/';
  return answer;
}

bool ConfigureFolder(Settings& settings, FolderChooser& chooser) {
  std::u16string answer =
      chooser.ChooseFolder(kFolderPrompt, ChooserInitialFolder(settings.BaseFolder));
  if (answer.empty()) return false;
  if (answer.find_first_of(u"\r\n") != std::u16string::npos) {
    chooser.ShowRefusal(kFolderLineBreakRefused);
    return false;
  }
  if (answer.find(u'\\') != std::u16string::npos) {
    chooser.ShowRefusal(kFolderBackslashRefused);
    return false;
  }
  if (answer.find(u'\0') != std::u16string::npos) {
    chooser.ShowRefusal(kFolderNulRefused);
    return false;
  }
  settings.BaseFolder = std::move(answer);
  // Must follow the assignment, as the paths are built from BaseFolder.
  RecomposePaths(settings);
  return true;
}

}  // namespace qvx
