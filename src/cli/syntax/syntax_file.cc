/*
 * Ties each syntax format to its name, its file name and its writer. Lookups in both directions
 * search one table, while WriteSyntaxFile prepares the keywords once and picks the writer in a
 * switch of its own, so a new format has to be added in both places.
 */
#include "cli/syntax/syntax_file.h"

#include <array>
#include <utility>

#include "cli/syntax/syntax_writers.h"

namespace qvx {
namespace {

struct FormatInfo {
  SyntaxFormat format;
  std::string_view name;
  std::string_view file_name;
};

// The size must match the rows. A seventh row does not compile until it is raised; with a row too
// few, the last entry would be empty and ParseSyntaxFormat would accept an empty name.
constexpr std::array<FormatInfo, 6> kFormats{{
    {SyntaxFormat::kVim, "vim", "qvxbasic.vim"},
    {SyntaxFormat::kGtkSourceView, "gtksourceview", "qvxbasic.lang"},
    {SyntaxFormat::kKate, "kate", "qvxbasic.xml"},
    {SyntaxFormat::kTextMate, "textmate", "qvxbasic.tmLanguage.json"},
    {SyntaxFormat::kSublime, "sublime", "qvxbasic.sublime-syntax"},
    {SyntaxFormat::kNotepadPlusPlus, "notepadpp", "qvxbasic.udl.xml"},
}};

}  // namespace

// The match is exact, case included: "vim" is found, "Vim" gives nullopt.
std::optional<SyntaxFormat> ParseSyntaxFormat(std::string_view name) {
  for (const auto& info : kFormats)
    if (info.name == name) return info.format;
  return std::nullopt;
}

std::string SyntaxFileName(SyntaxFormat format) {
  for (const auto& info : kFormats)
    if (info.format == format) return std::string(info.file_name);
  return {};
}

std::string WriteSyntaxFile(SyntaxFormat format, const SyntaxInput& input) {
  const syntax::KeywordSet set = syntax::PrepareKeywords(input);
  switch (format) {
    case SyntaxFormat::kVim:
      return syntax::WriteVimSyntax(set);
    case SyntaxFormat::kGtkSourceView:
      return syntax::WriteGtkSourceViewSyntax(set);
    case SyntaxFormat::kKate:
      return syntax::WriteKateSyntax(set);
    case SyntaxFormat::kTextMate:
      return syntax::WriteTextMateSyntax(set);
    case SyntaxFormat::kSublime:
      return syntax::WriteSublimeSyntax(set);
    case SyntaxFormat::kNotepadPlusPlus:
      return syntax::WriteNotepadPlusPlusSyntax(set);
  }
  // Reached only by a value that matches no case. Without a default label, compilers can warn
  // about an enumerator that has no writer.
  return {};
}

}  // namespace qvx
