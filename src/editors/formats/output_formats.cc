/*
 * Holds the table of output formats and the small adapters that give each writer the one signature
 * a row's function pointer needs. A caller finds a row by kind and name, then calls its write with
 * the input, which the adapter passes on to the writer. The table is filled during static
 * initialisation, so initialisers of static objects in other files must not rely on it.
 */
#include "editors/formats/output_formats.h"

#include "editors/formats/completion_files.h"
#include "editors/formats/emacs_mode.h"
#include "editors/formats/syntax_file.h"

namespace qvx {
namespace {

// The format is a template argument, not a captured value, because a row holds a plain function
// pointer; each format gives a function of its own.
template <SyntaxFormat format>
std::optional<std::string> Syntax(const SyntaxInput& input, std::string* err) {
  return WriteSyntaxFile(format, input, err);
}

// For writers that have no way to report failure: err is left untouched and the result always
// holds a value.
template <std::string (*write)(const SyntaxInput&)>
std::optional<std::string> Text(const SyntaxInput& input, std::string*) {
  return write(input);
}

// Text takes writers of one parameter, so the extensions are passed on here.
std::string GeanyFiletype(const SyntaxInput& input) {
  return WriteGeanyFiletype(input, input.extensions);
}

std::optional<std::string> VsCodePackage(const SyntaxInput& input, std::string* err) {
  return WriteVsCodeExtension(input, input.extensions, err);
}

// Names are unique within a kind but not across kinds: "vim" is both a syntax file and a
// completion file. Rows that leave out the last field keep binary false.
const std::vector<OutputFormat> kFormats = {
    {FormatKind::kSyntax, "vim", "qvxbasic.vim", "into ~/.vim/syntax/, then :set syntax=qvxbasic",
     Syntax<SyntaxFormat::kVim>},
    {FormatKind::kSyntax, "gtksourceview", "qvxbasic.lang",
     "into ~/.local/share/gtksourceview-5/language-specs/ (GNOME Text Editor, gedit, Mousepad)",
     Syntax<SyntaxFormat::kGtkSourceView>},
    {FormatKind::kSyntax, "kate", "qvxbasic.xml",
     "into ~/.local/share/org.kde.syntax-highlighting/syntax/", Syntax<SyntaxFormat::kKate>},
    {FormatKind::kSyntax, "textmate", "qvxbasic.tmLanguage.json",
     "into a VS Code extension's syntaxes/, declared under contributes.grammars (scope "
     "source.qvxbasic)",
     Syntax<SyntaxFormat::kTextMate>},
    {FormatKind::kSyntax, "sublime", "qvxbasic.sublime-syntax",
     "into Sublime Text's Packages/User/", Syntax<SyntaxFormat::kSublime>},
    {FormatKind::kSyntax, "notepadpp", "qvxbasic.udl.xml",
     "Notepad++: Language > User Defined Language > Define your language... > Import...",
     Syntax<SyntaxFormat::kNotepadPlusPlus>},
    {FormatKind::kSyntax, "geany", "filetypes.QVXBasic.conf",
     "into ~/.config/geany/filedefs/, with QVXBasic=*.bas; under [Extensions] in "
     "~/.config/geany/filetype_extensions.conf",
     Text<GeanyFiletype>},
    {FormatKind::kSyntax, "vscode", "qvxbasic.vsix", "code --install-extension qvxbasic.vsix",
     VsCodePackage, /*binary=*/true},
    {FormatKind::kSyntax, "emacs", "qvxbasic-mode.el",
     "M-x package-install-file qvxbasic-mode.el (highlighting and completion)",
     Text<WriteEmacsMode>},
    {FormatKind::kCompletion, "vim", "qvxbasic.vim",
     "the ftplugin: into ~/.vim/ftplugin/, with vim-tags beside it", Text<WriteVimFtplugin>},
    {FormatKind::kCompletion, "vim-tags", "qvxbasic.tags", "into ~/.vim/ftplugin/",
     Text<WriteVimTags>},
    {FormatKind::kCompletion, "sublime", "qvxbasic.sublime-completions",
     "into Sublime Text's Packages/User/", Text<WriteSublimeCompletions>},
    {FormatKind::kCompletion, "geany", "qvxbasic.bas.tags", "into ~/.config/geany/tags/",
     Text<WriteGeanyTags>},
    {FormatKind::kCompletion, "notepadpp", "QVX Basic.xml",
     "into the autoCompletion folder of Notepad++'s program folder",
     Text<WriteNotepadPlusPlusCompletion>},
};

}  // namespace

const std::vector<OutputFormat>& OutputFormats() { return kFormats; }

const OutputFormat* FindOutputFormat(FormatKind kind, std::string_view name) {
  for (const OutputFormat& format : kFormats) {
    // The whole name is compared, so "vim" doesn't match the "vim-tags" row. The pointer leads
    // into the constant table and stays valid while the program runs.
    if (format.kind == kind && name == format.name) return &format;
  }
  return nullptr;
}

std::vector<std::string> OutputFormatNames(FormatKind kind) {
  std::vector<std::string> names;
  for (const OutputFormat& format : kFormats) {
    if (format.kind == kind) names.push_back(format.name);
  }
  return names;
}

}  // namespace qvx
