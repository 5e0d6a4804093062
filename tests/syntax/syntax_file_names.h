// The file name each editor expects for its syntax file, for the tests that
// write the files where the editors' engines look for them.
#pragma once

#include <string>

#include "editors/formats/syntax_file.h"

namespace qvx {

inline std::string SyntaxFileName(SyntaxFormat format) {
  switch (format) {
    case SyntaxFormat::kVim:
      return "qvxbasic.vim";
    case SyntaxFormat::kGtkSourceView:
      return "qvxbasic.lang";
    case SyntaxFormat::kKate:
      return "qvxbasic.xml";
    case SyntaxFormat::kTextMate:
      return "qvxbasic.tmLanguage.json";
    case SyntaxFormat::kSublime:
      return "qvxbasic.sublime-syntax";
    case SyntaxFormat::kNotepadPlusPlus:
      return "qvxbasic.udl.xml";
  }
  return {};
}

}  // namespace qvx
