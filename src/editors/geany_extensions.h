// Geany's filetype_extensions.conf is shared with the user and with other
// programs: install adds one marked block to it and uninstall takes exactly
// that block out again, so every other byte stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// The file's content with the line "QVXBasic=*.EXT;" in its [Extensions]
// group, after a marker comment (and the group, when the file has none).
// Geany gives a file to the first built-in filetype that matches it before
// any custom one, so each filetype that `system` (Geany's own
// filetype_extensions.conf) maps "*.EXT" to gets a line in the block that
// maps it without, unless the user's file has a line of that filetype.
// `current` is nullopt when the file does not exist; the block then makes
// the whole file and says so. A block from an earlier install is replaced.
// nullopt, with `problem` set, when the file maps QVXBasic outside a block of
// ours: that line is the user's, and the file is left alone.
std::optional<std::string> AddGeanyExtension(const std::optional<std::string>& current,
                                             std::string_view extension, std::string_view system,
                                             std::string& problem);

// The file's content without the block of ours; nullopt when the file
// consisted of the block alone and is to be deleted. A file without the
// block comes back as it is.
std::optional<std::string> RemoveGeanyExtension(const std::string& current);

// Whether the file holds a block of ours.
bool HoldsGeanyExtension(std::string_view current);

}  // namespace qvx
