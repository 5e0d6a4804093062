// The folder chooser of the main window: Qt's own (non-native) directory
// dialog, so the edit field for a typed name and "new folder" are always
// there, with the prompt shown above the folder tree.
#pragma once

#include <string>
#include <string_view>

#include "settings/configure_folder.h"

class QWidget;

namespace qvx {

class FolderChooserDialog : public FolderChooser {
 public:
  explicit FolderChooserDialog(QWidget* parent) : parent_(parent) {}

  // Shows the chooser modally over the parent, opened with `initial` (a
  // stored path; "\" counts as "/") selected; an empty `initial` selects
  // nothing and opens at the working directory. Returns the chosen folder's
  // absolute path ending with "/", or empty text when cancelled.
  std::u16string ChooseFolder(std::u16string_view prompt, std::u16string_view initial) override;

  // A message box over the parent, under the window's title.
  void ShowRefusal(std::u16string_view reason) override;

 private:
  QWidget* parent_;
};

}  // namespace qvx
