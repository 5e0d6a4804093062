// One writer per editor format; syntax_file.cc picks among them.
#pragma once

#include <optional>
#include <string>

#include "editors/formats/keyword_patterns.h"

namespace qvx::syntax {

std::string WriteVimSyntax(const KeywordSet& set);
std::string WriteGtkSourceViewSyntax(const KeywordSet& set);
std::string WriteKateSyntax(const KeywordSet& set);
std::string WriteTextMateSyntax(const KeywordSet& set);
// Written by the program's module: nullopt with `error` set when it can't
// be loaded or fails.
std::optional<std::string> WriteSublimeSyntax(const KeywordSet& set, std::string* err);
std::string WriteNotepadPlusPlusSyntax(const KeywordSet& set);

// Scope names of the TextMate family (TextMate, VS Code, Sublime Text).
inline constexpr char kCommandScope[] = "keyword.control.qvxbasic";
inline constexpr char kFunctionScope[] = "support.function.builtin.qvxbasic";

}  // namespace qvx::syntax
