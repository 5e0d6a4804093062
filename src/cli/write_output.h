// Where a command's result goes: standard output, or a file named with -o.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// Writes `bytes` to standard output when `path` is unset; on a terminal,
// control characters are shown escaped (EscapeControls), in a pipe the bytes
// go out as they are.
//
// Otherwise `path` names the file as the file system takes it (its UTF-8
// bytes, nothing turned into anything else). A link there is followed, a
// dangling one too. Something that is not a regular file (a device, a FIFO,
// a terminal) is written into directly, as a shell's ">" would. A regular
// file, or none, is replaced in one step: the bytes go to a temporary file
// in the same folder that is renamed over the target, so the target holds
// either its old content or all of the new one.
//
// Returns false and sets `err` to one line when the bytes could not all be
// written; a regular file then keeps its old content (or stays absent) and
// no temporary file is left.
bool WriteOutput(const std::optional<QString>& path, const QByteArray& bytes, std::string* err);

// `text` (UTF-8) with every control character spelled out, so that text
// read from downloaded sources can't drive the terminal it is shown on:
// C0 controls and DEL as "\xHH", C1 controls as "\uHHHH". Line feeds, and a
// carriage return right before one, stay as they are.
std::string EscapeControls(std::string_view text);

}  // namespace qvx
