// The YAML of a .sublime-syntax, written with yaml-cpp.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvx {

// What a .sublime-syntax holds: a header comment, the language's name, its
// file extensions and scope, and the patterns of the main context in
// their order, each with the scope it gives.
struct SublimeRule {
  std::string match;
  const char* scope;
};

struct SublimeSyntax {
  std::string comment;
  std::string name;
  std::vector<std::string> extensions;
  std::string scope;
  std::vector<SublimeRule> rules;
};

// The .sublime-syntax file: the YAML directive Sublime Text expects first,
// the comment, then the document with each pattern single-quoted; nullopt
// with `err` set when yaml-cpp fails.
std::optional<std::string> WriteSublimeYaml(const SublimeSyntax& syntax, std::string* err);

}  // namespace qvx
