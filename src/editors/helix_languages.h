// Helix's languages.toml with the language server's block, read and checked
// with toml++.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// Helix's languages.toml made of `user_part` (the file without a block of
// ours) and, after a blank line, our block between its two marker lines:
// the server `command` (the program first) and the language "qvxbasic" for
// files ending in ".EXTENSION". nullopt with `problem` set when `user_part`
// is not TOML or defines that server or language itself.
std::optional<std::string> MergeHelixLanguages(const std::string& user_part,
                                               const std::vector<std::string>& command,
                                               std::string_view extension, std::string& problem);

}  // namespace qvx
