// Editor syntax files for the interpreter's language ("qvxbasic", shown as
// "QVX Basic"): commands in the editor's keyword style, functions in its
// function style, the version text only in a header comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editors/formats/syntax_input.h"

namespace qvx {

// The formats whose keywords follow the patterns of keyword_patterns.h;
// output_formats.h names them for the command line.
enum class SyntaxFormat { kVim, kGtkSourceView, kKate, kTextMate, kSublime, kNotepadPlusPlus };

// The whole file in UTF-8. A keyword is highlighted where it is neither
// preceded nor followed by a word character (a letter, combining mark or
// decimal digit of any script, "_", "$" or "."); where keywords start at the
// same place, the longest wins. Empty keywords and keywords holding a line
// break are left out (no editor matches across lines); a keyword listed twice
// (ignoring case unless case_sensitive) is written once, and one that is both
// a command and a function is written as a command. nullopt, with `err`
// set to one line, when the Sublime Text syntax can't be written: the
// program's module writes its YAML, and the module may be missing.
std::optional<std::string> WriteSyntaxFile(SyntaxFormat format, const SyntaxInput& input,
                                           std::string* err);

}  // namespace qvx
