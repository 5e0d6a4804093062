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
  std::string extension = "bas";  // the file extension editors tie to the language
};

}  // namespace qvx
