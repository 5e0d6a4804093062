// The file-name part and the folder part of a path. "/" and "\" both
// separate folders; a drive letter's colon does not.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// "/" and "\" both separate folders wherever a path is taken apart.
inline bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The part after the last separator, up to the first double quote behind
// it. A double quote at the very start is skipped. Never fails.
std::u16string FilePart(std::u16string_view path);

// Everything up to and including the last separator met before the end or
// the first "|"; empty when there is none. A leading double quote is skipped.
std::u16string PathPart(std::u16string_view path);

// Whether `name`, put below a folder, would lead out of it: an absolute name
// ("/x", "\x"), one that starts with a drive letter ("C:x"), or one with a
// ".." part, whichever separators surround it. The one rule for every name
// that comes from an archive.
bool LeavesBaseFolder(std::u16string_view name);

}  // namespace qvx
