/*
 * Turns a SublimeSyntax into YAML text through one yaml-cpp emitter, whose calls must follow the
 * document's nesting: each map or sequence opened is closed in turn. Failures end as nullopt with
 * a message.
 */
#include "editors/formats/sublime_yaml.h"

#include <yaml-cpp/yaml.h>

#include <exception>

namespace qvx {

std::optional<std::string> WriteSublimeYaml(const SublimeSyntax& syntax, std::string* err) {
  // Nothing thrown leaves the library.
  try {
    YAML::Emitter yaml;
    yaml << YAML::Comment(syntax.comment);
    yaml << YAML::BeginMap;
    yaml << YAML::Key << "name" << YAML::Value << syntax.name;
    yaml << YAML::Key << "file_extensions" << YAML::Value << YAML::Flow << syntax.extensions;
    yaml << YAML::Key << "scope" << YAML::Value << syntax.scope;
    yaml << YAML::Key << "contexts" << YAML::Value << YAML::BeginMap;
    yaml << YAML::Key << "main" << YAML::Value << YAML::BeginSeq;
    for (const SublimeRule& rule : syntax.rules) {
      yaml << YAML::BeginMap;
      // Between single quotes YAML takes a backslash as it is, so a pattern such as \. needs no
      // second layer of escaping.
      yaml << YAML::Key << "match" << YAML::Value << YAML::SingleQuoted << rule.match;
      yaml << YAML::Key << "scope" << YAML::Value << rule.scope;
      yaml << YAML::EndMap;
    }
    yaml << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
    // The emitter records misuse in its state instead of throwing, so one check after the last
    // write covers all of them.
    if (!yaml.good()) {
      if (err != nullptr) *err = "cannot write the .sublime-syntax: " + yaml.GetLastError();
      return std::nullopt;
    }
    // The directive Sublime Text expects first; yaml-cpp writes no directives.
    return std::string("%YAML 1.2\n---\n") + yaml.c_str() + "\n";
  } catch (const std::exception& exception) {
    if (err != nullptr) *err = std::string("cannot write the .sublime-syntax: ") + exception.what();
    return std::nullopt;
  }
}

}  // namespace qvx
