// The language server's set-up in editors that read it from a file of their
// own: Neovim (a Lua ftplugin of ours), Kate (its LSP client's
// settings.json) and Helix (its languages.toml). Kate's and Helix's files are
// the user's: install adds one entry to them and uninstall takes exactly that
// entry out again, and every other server stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvx {

// The server's name in the editors' set-ups.
inline constexpr char kLanguageServerName[] = "qvxkeywords";

// The marker lines around our block in Helix's languages.toml.
inline constexpr char kHelixBlockBegin[] =
    "# >>> qvxkeywords-cli: the QVX Basic language server (install writes, uninstall removes)";
inline constexpr char kHelixBlockEnd[] = "# <<< qvxkeywords-cli";

// Neovim's ftplugin/qvxbasic.lua: starts the server `command` (the program
// first, its arguments after) for each QVX Basic buffer, one client for all
// of them; with the stamp of this program in its first line.
std::string WriteNeovimLspFtplugin(const std::vector<std::string>& command);

// Kate's lspclient/settings.json with the server under "servers" ->
// "qvxbasic" (for the highlighting mode "QVX Basic"), every other key kept
// in its place. `current` is nullopt when the file does not exist. nullopt,
// with `problem` set, when the file is not a JSON object whose "servers" is
// an object, or when its "qvxbasic" entry is the user's own (not a command
// of this program's name): the file is then left alone.
std::optional<std::string> AddKateLspServer(const std::optional<std::string>& current,
                                            const std::vector<std::string>& command,
                                            std::string& problem);

// Helix's languages.toml with a block of ours at its end, between two marker
// comments: the server [language-server.qvxkeywords] and a [[language]]
// "qvxbasic" for files ending in ".EXTENSION" that uses it. A block of an
// earlier install is replaced; every byte outside it stays. nullopt, with
// `problem` set, when the file is not TOML, or already defines the server or
// the language outside the block (those are the user's).
std::optional<std::string> AddHelixLanguageServer(const std::optional<std::string>& current,
                                                  const std::vector<std::string>& command,
                                                  std::string_view extension, std::string& problem);

// The files without what the functions above added: nullopt when they hold
// nothing of ours (left as they are); an empty text when nothing is left but
// what an install into no file would have made (the file goes).
std::optional<std::string> RemoveKateLspServer(const std::string& current);
std::optional<std::string> RemoveHelixLanguageServer(const std::string& current);

}  // namespace qvx
