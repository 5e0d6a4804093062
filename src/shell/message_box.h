// The modal message box of the main window.
#pragma once

#include <string_view>

class QWidget;

namespace qvx {

// Shows `text` under `title` in a modal box with one OK button and no icon,
// owned by `parent`; returns when the user has closed it. CR LF in the text
// shows as a line break.
void ShowMessage(QWidget* parent, std::u16string_view title, std::u16string_view text);

}  // namespace qvx
