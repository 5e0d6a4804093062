// The program's own lines in the pane are read at the pane's default width:
// the pane never wraps (an exported list keeps its 80-character lines), so a
// message longer than what the pane shows is broken into lines that fit,
// rather than leaving its end out of view.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qvx {

// The characters of a message line the pane shows whole at the window's
// default size, with the pane's fixed-pitch font.
inline constexpr std::size_t kMessageWidth = 72;

// `text` with every line (lines end at CR LF) longer than `width` broken
// into lines of at most `width` characters, joined by CR LF. A line breaks
// at its last blank that keeps it within the width, else after the last
// "/" (an address or a path), else at the width itself; the lines it
// continues on start with two blanks, so they read as one message. Lines
// that fit stay as they are.
std::u16string FitMessageLines(std::u16string_view text, std::size_t width = kMessageWidth);

}  // namespace qvx
