// Emacs: the package "qvxbasic-mode" (a folder below the user's
// package-user-dir, which Emacs activates at start-up): the major mode, its
// package description and its autoloads. The mode colours the commands and
// functions by the word-boundary rule (the longest keyword wins), strings,
// numbers and comments ("'" and, where the command list holds it, REM), and
// completes the keywords at point (completion-at-point), ignoring case
// unless case_sensitive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editors/formats/syntax_input.h"

namespace qvx {

inline constexpr char kEmacsPackageName[] = "qvxbasic-mode";
// The package's version, part of its folder's name: "qvxbasic-mode-1".
inline constexpr char kEmacsPackageVersion[] = "1";

// qvxbasic-mode.el.
std::string WriteEmacsMode(const SyntaxInput& input);
// qvxbasic-mode-pkg.el.
std::string WriteEmacsPackageDescription();
// qvxbasic-mode-autoloads.el, which Emacs loads at start-up: the mode for
// files ending in each of `extensions`, and, with a command, the language
// server for eglot (`command`: the program first, its arguments after).
std::string WriteEmacsAutoloads(const std::vector<std::string>& extensions,
                                const std::vector<std::string>& command);

// `text` as an Emacs Lisp string literal, quotes included: '"' and '\'
// escaped, control characters as octal escapes, other bytes as they are.
std::string ElispString(std::string_view text);

}  // namespace qvx
