// Completion files and the files that tie a file extension to the language
// "qvxbasic", one writer per editor. Each file carries the stamp below in its
// first lines (a comment, or a field where the format has none), so that
// install and uninstall know their own files from the user's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editors/formats/syntax_file.h"
#include "editors/formats/syntax_input.h"

namespace qvx {

// The text every file written for an editor holds near its start.
inline constexpr char kEditorFileStamp[] = "Written by qvxkeywords-cli";

// Whether `bytes` begin with a stamped file: the stamp stands in the first
// 512 bytes.
bool HoldsEditorFileStamp(std::string_view bytes);

// Vim and Neovim. The ftdetect file sets the filetype for "*.EXT" with
// ":set filetype=", which overrides the editors' own detection of that
// extension. The ftplugin makes "$" and "." keyword characters for the
// buffer (so a typed prefix completes to "MID$" or "dht.hum"), offers the
// keywords to omni-completion (CTRL-X CTRL-O) from a list of its own, and
// adds the tags file written beside it ("qvxbasic.tags") to the buffer's
// 'tags', from which CTRL-N and CTRL-P complete.
std::string WriteVimFtdetect(const std::vector<std::string>& extensions);
std::string WriteVimFtplugin(const SyntaxInput& input);
std::string WriteVimTags(const SyntaxInput& input);

// Sublime Text: a .sublime-completions file for the scope source.qvxbasic;
// commands of kind "keyword", functions of kind "function" completing with
// their parentheses, the category as annotation.
std::string WriteSublimeCompletions(const SyntaxInput& input);
// The syntax's settings ("QVX Basic.sublime-settings"): word separators
// without "$" and ".", so a typed prefix completes to "MID$" or "dht.hum".
std::string WriteSublimeSettings(const SyntaxInput& input);

// Geany: the custom filetype "QVXBasic" (filetypes.QVXBasic.conf, on
// Geany's assembler lexer with "'" comments: commands in "instructions",
// functions in "registers", "$" and "." word characters for completion),
// and its tags file, from which Geany completes (functions with their
// parentheses; unless case sensitive, each keyword in lower and upper case
// too).
std::string WriteGeanyFiletype(const SyntaxInput& input,
                               const std::vector<std::string>& extensions);
std::string WriteGeanyTags(const SyntaxInput& input);
// The keywords Geany can't colour, in code-unit order: no lexer of Geany
// 1.38 ends its words where ours end once a keyword holds "$", a blank or a
// character beyond ASCII letters, digits, "_" and ".", or starts with a
// digit. Geany still completes them.
std::vector<std::u16string> GeanyUncolouredKeywords(const SyntaxInput& input);
inline constexpr char kGeanyFiletypeName[] = "QVXBasic";

// Notepad++: the autoCompletion file of the user-defined language "QVX Basic"
// ("QVX Basic.xml"). Its entries are sorted as Notepad++ requires: with
// ignoreCase="yes" by the bytes with a-z taken as A-Z, otherwise by the
// bytes; functions carry func="yes" and an overload; "$" and "." are
// additional word characters.
std::string WriteNotepadPlusPlusCompletion(const SyntaxInput& input);
inline constexpr char kNotepadPlusPlusCompletionName[] = "QVX Basic.xml";

// VS Code: the extension "qvxkeywords.qvxbasic" packaged as a .vsix (a ZIP
// written with libarchive): the language with its extension, the TextMate
// grammar, a snippet per keyword for completion and a word pattern that takes
// "$" and "." in. The same input gives the same bytes. nullopt when the
// archive could not be written, with `err` set to one line.
std::optional<std::string> WriteVsCodeExtension(const SyntaxInput& input,
                                                const std::vector<std::string>& extensions,
                                                std::string* err);
inline constexpr char kVsCodeExtensionId[] = "qvxkeywords.qvxbasic";

// The keywords that completion entries are made of, in code-unit order:
// those of the syntax files (duplicates and line breaks dropped) less those
// holding a control character, which can't be typed. `function` tells the
// category.
struct CompletionWord {
  std::u16string text;
  bool function = false;
};
std::vector<CompletionWord> CompletionWords(const SyntaxInput& input);

}  // namespace qvx
