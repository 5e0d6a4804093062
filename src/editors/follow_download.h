// After a download changed the keyword list, the editors that hold install's
// own files are brought to the new list, as install of those editors would:
// with the extensions install was given, each file through install itself
// (so through the one writer, and a file the user changed is left alone).
// Which editors those are is proven by install's record, never guessed: the
// editors it notes as installed, with a file of install's, that were not
// installed with --no-follow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "editors/install_plan.h"

namespace qvx {

struct FollowFailure {
  std::string editor;  // "vim"
  std::string why;     // "left ~/.vim/syntax/qvxbasic.vim alone: it was changed after ..."
};

struct FollowResult {
  bool changed = false;              // an editor that follows this folder holds another list
  std::vector<std::string> updated;  // the editors brought to the new list, in table order
  // The editors that keep their old files, each whole, and why.
  std::vector<FollowFailure> failed;
  std::vector<std::u16string> added, removed;  // the keywords that came and went, sorted
  // The editors installed from another base folder, left as they are, and
  // that folder as shown ("~/qvx").
  std::vector<std::string> elsewhere;
  std::string elsewhere_folder;
};

// Brings the following editors of `folders` that were installed from
// `base_folder` (the folder the download unpacked into, as the file system
// names it; "" is the working directory) to the keywords of `after`, with
// the extensions and case install noted for each. What changed is counted
// against the list each editor holds, as install noted it. Editors
// installed from another folder are left as they are. An editor whose
// update fails anywhere is put back to the list it held, with install's own
// code, so it keeps a whole, matching set of old files.
FollowResult FollowDownload(const SyntaxInput& after, const std::string& base_folder,
                            const UserFolders& folders);

// The one line that says what following did: "editors updated: vim, kate
// (3 keywords new: FOO, BAR, BAZ; 1 gone: OLD)", with "; not updated: geany
// (why)" for failures, and "editors left as they are: vim (installed from
// ~/qvx, not from this folder)" for those of another folder. Empty when no
// editor follows or none holds another list.
std::string FollowLine(const FollowResult& result);

}  // namespace qvx
