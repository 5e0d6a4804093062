// The program's temporary files: made beside their targets under one name
// no user would choose, ".qvxkeywords-partial-" and sixteen characters of
// 0-9 and a-f, and held with an exclusive advisory lock (flock) for as long
// as the run that made one has it open. A file left behind by a run that
// was killed is recognised by that exact name and by the lock no running
// process holds, and removed by the next run that writes into its folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/file_io.h"

namespace qvx {

inline constexpr std::string_view kTemporaryPrefix = ".qvxkeywords-partial-";
inline constexpr std::size_t kTemporaryRandomLength = 16;

// Whether the file name `name` (one part, no folder) is exactly one the
// program gives its temporary files: kTemporaryPrefix and then
// kTemporaryRandomLength characters of 0-9 and a-f, nothing else.
bool IsTemporaryName(std::string_view name);

// Makes a new, empty temporary file in `folder` (a file-system name ending
// with "/", or empty for the working directory), readable and writable by
// its owner only, and locks it. `file` receives it and `name` its path.
// False, with `err` set to the errno's words and errno kept, when it
// can't be made.
bool MakeTemporaryFile(const std::string& folder, UniqueFd* file, std::string* name,
                       std::string* err);

// Removes from `folder` (as above) the temporary files that a killed run
// left behind: regular files of exactly the temporary name, of this
// process's user, whose lock no running process holds. Any other file, of
// whatever name, stays. Failures are passed over: a leftover that can't be
// removed stays for the next run.
void RemoveTemporaryFiles(const std::string& folder);

}  // namespace qvx
