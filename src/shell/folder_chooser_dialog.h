// The folder chooser of the main window: Qt's own (non-native) directory
// dialog, so the edit field for a typed name and "new folder" are always
// there, with the prompt shown above the folder tree.
#pragma once

#include <functional>
#include <optional>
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

  // Test seam. A handler set here answers the next ChooseFolder call in
  // place of the dialog (it is then dropped), given the prompt and the
  // initial folder; it may look at the window at that moment.
  using Handler =
      std::function<std::u16string(std::u16string_view prompt, std::u16string_view initial)>;
  static void SetNextHandler(Handler handler);
  // Queues a plain answer; the call it answers is recorded below. An empty
  // optional removes a queued answer.
  static void SetNextAnswer(std::optional<std::u16string> answer);
  struct Call {
    std::u16string prompt;
    std::u16string initial;
  };
  // The last call answered by SetNextAnswer; none before that.
  static std::optional<Call> LastAnsweredCall();

 private:
  QWidget* parent_;
};

}  // namespace qvx
