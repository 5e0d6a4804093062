// What a syntax file is written from: the interpreter's version text and its
// two keyword lists, as the sources give them.
#pragma once

#include <string>
#include <vector>

namespace qvx {

struct SyntaxInput {
  std::u16string version;  // goes into a header comment only
  std::vector<std::u16string> commands, functions;
  bool case_sensitive = false;
  // The file extensions (without the dot) editors tie to the language; the
  // first is the one of formats that take a single extension.
  std::vector<std::string> extensions = {"bas"};
};

}  // namespace qvx
