// The language server's set-up in editors that read it from a file of their
// own: Neovim (a Lua ftplugin of ours), Kate (its LSP client's
// settings.json) and Helix (its languages.toml). Kate's and Helix's files are
// the user's: install splices one entry into them and uninstall takes exactly
// that entry out again, and every other byte stays as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/install_plan.h"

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

// Kate's lspclient/settings.json: the member "qvxbasic" (for the
// highlighting mode "QVX Basic") in its "servers" object, starting
// `command`. A file that is not a JSON object, whose "servers" is no object,
// or that is nested deeper than 256 levels is refused; a "qvxbasic" of the
// user's is taken over only with --force.
SharedEntry KateServerEntry(const std::vector<std::string>& command);

// Helix's languages.toml: a block at its end between two marker comments,
// the server [language-server.qvxkeywords] and a [[language]] "qvxbasic"
// for files ending in each of `extensions`. A file that is not TOML, or that
// defines the server or the language itself, is refused.
SharedEntry HelixServerEntry(const std::vector<std::string>& command,
                             const std::vector<std::string>& extensions);

}  // namespace qvx
