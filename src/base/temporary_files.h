// The program's temporary files: made beside their targets under a name of
// a fixed pattern, and, when a run was killed before it could remove them,
// recognised by that pattern and removed by the next run that holds the
// folder.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// Whether the file name `name` (one part, no folder) is one that mkstemp
// makes of `pattern`: the pattern with its six trailing "X" turned into six
// letters or digits.
bool IsTemporaryName(std::string_view name, std::string_view pattern);

// Removes from `folder` (a file-system name ending with "/", or empty for
// the working directory) every regular file whose name IsTemporaryName of
// `pattern`; links, folders and anything else of that name stay. Only for a
// folder the caller holds (the download lock), so that no file of a run
// still going is taken. Failures are passed over: a leftover that can't be
// removed stays for the next run.
void RemoveTemporaryFiles(const std::string& folder, std::string_view pattern);

}  // namespace qvx
