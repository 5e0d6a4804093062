// Choosing the base folder: the "Config" button, and the first start
// without a stored base folder.
#pragma once

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace qvx {

// The desktop's folder chooser, modal over the main window.
class FolderChooser {
 public:
  virtual ~FolderChooser() = default;
  // Shows `prompt` above the folder tree with `initial` selected (already
  // cut by ChooserInitialFolder). Returns the chosen folder's absolute path
  // ending with a separator (ChooserAnswer), or empty text when cancelled.
  virtual std::u16string ChooseFolder(std::u16string_view prompt, std::u16string_view initial) = 0;
  // Tells the user, modally over the main window, why the chosen folder was
  // not taken.
  virtual void ShowRefusal(std::u16string_view reason) = 0;
};

inline constexpr char16_t kFolderPrompt[] = u"QVX4179Basic folder?";
// Why a chosen folder is refused: its path would break the settings file's
// line, or be cut short where a file is opened.
inline constexpr char16_t kFolderLineBreakRefused[] =
    u"The chosen folder's path holds a line break, which the settings file can't keep. "
    u"The base folder stays as it was.";
// A "\" would become "/" where a file is opened, so the download would land
// in another folder than the one chosen.
inline constexpr char16_t kFolderBackslashRefused[] =
    u"The chosen folder's path holds a backslash (\\), which would be read as a folder "
    u"separator. The base folder stays as it was.";
inline constexpr char16_t kFolderNulRefused[] =
    u"The chosen folder's path holds a NUL character, which no file name can hold. "
    u"The base folder stays as it was.";

// The folder the chooser opens at: the first 259 characters of `base_folder`,
// a trailing separator dropped unless that leaves a root ("/", "\", "C:\").
std::u16string ChooserInitialFolder(std::u16string_view base_folder);

// The chooser's answer for a chosen folder: its path with "/" added unless it
// already ends with a separator; empty stays empty.
std::u16string ChooserAnswer(std::u16string_view chosen_path);

// Asks for the base folder. A non-empty answer becomes BaseFolder and the
// source paths are rebuilt below it; a cancelled chooser changes nothing. An
// answer that holds a line break (CR or LF), a backslash or a NUL is refused:
// the chooser shows why, and nothing changes. Returns whether a folder was
// taken, so the window can confirm it.
bool ConfigureFolder(Settings& settings, FolderChooser& chooser);

}  // namespace qvx
