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
inline constexpr char kCommentScope[] = "comment.line.qvxbasic";
inline constexpr char kStringScope[] = "string.quoted.double.qvxbasic";
inline constexpr char kNumberScope[] = "constant.numeric.qvxbasic";

// The scope of a rule's kind.
inline const char* ScopeOf(RuleKind kind) {
  switch (kind) {
    case RuleKind::kCommand:
      return kCommandScope;
    case RuleKind::kFunction:
      return kFunctionScope;
    case RuleKind::kComment:
      return kCommentScope;
    case RuleKind::kString:
      return kStringScope;
    case RuleKind::kNumber:
      break;
  }
  return kNumberScope;
}

}  // namespace qvx::syntax
