// Geany's filetype_extensions.conf is shared with the user and with other
// programs: install splices one marked block into it (and takes "*.EXT" out
// of the user's own lines that give it to another filetype, marking each),
// and uninstall puts every byte back as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "editors/install_plan.h"

namespace qvx {

// The changes that map "*.EXT" for each of `extensions` to the filetype
// QVXBasic in `current` (nullopt: no file; the block then makes the whole
// file). Geany gives a file to the first built-in filetype that matches it
// before any custom one, so:
// - each filetype that `system` (Geany's own filetype_extensions.conf) maps
//   "*.EXT" to gets a line in the block that maps it without, unless the
//   user's file sets that filetype;
// - a line of the user's [Extensions] that maps "*.EXT" to another filetype
//   is replaced by a marked copy without it, and the splice keeps the
//   user's line to give it back.
// A QVXBasic line of the user's own is taken over only with `force`;
// otherwise nullopt, with `err` set.
std::optional<std::vector<Splice>> GeanyExtensionSplices(const std::optional<std::string>& current,
                                                         const std::vector<std::string>& extensions,
                                                         std::string_view system, bool force,
                                                         std::string* err);

// The filetypes that `splices` of GeanyExtensionSplices take extensions
// from, in the user's lines and in the lines the block sets over `system`'s,
// with the extensions each loses: {"FreeBasic", {"bas"}}.
std::vector<std::pair<std::string, std::vector<std::string>>> GeanyTakenOver(
    const std::vector<Splice>& splices, const std::vector<std::string>& extensions,
    std::string_view system);

// The entry, reading Geany's own file from /usr/share/geany or
// /usr/local/share/geany.
SharedEntry GeanyExtensionEntry(const std::vector<std::string>& extensions);

}  // namespace qvx
