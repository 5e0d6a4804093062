// How qvxkeywords-cli speaks on standard error and what its exit status
// means; shared by every command.
#pragma once

#include <QString>
#include <string_view>

namespace qvx {

// The exit status: done; failed; bad usage. diff answers as diff(1) does:
// differences found, or trouble. A command stopped by a signal (Ctrl-C)
// ends with 128 and the signal's number, as a shell shows it.
inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kBadUsage = 2;
inline constexpr int kDifferencesFound = 1;
inline constexpr int kTrouble = 2;
inline constexpr int kStoppedBySignal = 128;

// Prints "qvxkeywords-cli: " + `text` as one line on standard error: control
// characters become "?", so a line break in a path or a reason can't split
// it.
void PrintLine(const QString& text);

// `path` between single quotes, as it was written.
QString Quoted(std::u16string_view path);

// The file-system name of a stored path, as people read it.
QString ShownPath(std::u16string_view path);

// ShownPath, with a relative path put below the working directory, so the
// line names the same place wherever it is read.
QString AbsoluteShownPath(std::u16string_view path);

}  // namespace qvx
