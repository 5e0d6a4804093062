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
  bool changed = false;              // the keyword lists differ
  std::vector<std::string> updated;  // the editors brought to the new list, in table order
  // The editors that keep their old files, each whole, and why.
  std::vector<FollowFailure> failed;
  std::vector<std::u16string> added, removed;  // the keywords that came and went, sorted
};

// Brings the following editors of `folders` from the keywords of `before`
// to those of `after` (their version text and lists; the extensions and the
// case are the ones install noted for each editor); `before` is nullopt when
// there was no list to read. Nothing is done when the lists are the same. An
// editor whose update fails anywhere is put back to `before` with install's
// own code, so it keeps a whole, matching set of old files.
FollowResult FollowDownload(const std::optional<SyntaxInput>& before, const SyntaxInput& after,
                            const UserFolders& folders);

// The one line that says what following did: "editors updated: vim, kate
// (3 keywords new: FOO, BAR, BAZ; 1 gone: OLD)", with "; not updated: geany
// (why)" for failures. Empty when the list did not change or no editor
// follows.
std::string FollowLine(const FollowResult& result);

}  // namespace qvx
