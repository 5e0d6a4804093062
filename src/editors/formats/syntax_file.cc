/*
 * Prepares the keywords once and hands the resulting set to the writer of the chosen format.
 */
#include "editors/formats/syntax_file.h"

#include "editors/formats/syntax_writers.h"

namespace qvx {

std::optional<std::string> WriteSyntaxFile(SyntaxFormat format, const SyntaxInput& input,
                                           std::string* err) {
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
      // The one writer here that is given err.
      return syntax::WriteSublimeSyntax(set, err);
    case SyntaxFormat::kNotepadPlusPlus:
      return syntax::WriteNotepadPlusPlusSyntax(set);
  }
  // Reached only by a value outside the enumerators, such as one made by a cast, since each case
  // above returns.
  if (err != nullptr) *err = "unknown syntax format";
  return std::nullopt;
}

}  // namespace qvx
