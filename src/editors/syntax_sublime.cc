// Sublime Text syntax (.sublime-syntax, YAML), written with yaml-cpp.
#include <yaml-cpp/yaml.h>

#include "editors/syntax_writers.h"

namespace qvx::syntax {

std::string WriteSublimeSyntax(const KeywordSet& set) {
  YAML::Emitter yaml;
  yaml << YAML::Comment(HeaderComment(set).toStdString());
  yaml << YAML::BeginMap;
  yaml << YAML::Key << "name" << YAML::Value << kLanguageName;
  yaml << YAML::Key << "file_extensions" << YAML::Value << YAML::Flow << YAML::BeginSeq
       << set.extension.toStdString() << YAML::EndSeq;
  yaml << YAML::Key << "scope" << YAML::Value << (std::string("source.") + kLanguageId);
  yaml << YAML::Key << "contexts" << YAML::Value << YAML::BeginMap;
  yaml << YAML::Key << "main" << YAML::Value << YAML::BeginSeq;
  // Of the matches that start at the same place, the first pattern's wins.
  for (const KeywordRule& rule : KeywordRules(set)) {
    yaml << YAML::BeginMap;
    yaml << YAML::Key << "match" << YAML::Value << YAML::SingleQuoted << rule.pattern.toStdString();
    yaml << YAML::Key << "scope" << YAML::Value << (rule.command ? kCommandScope : kFunctionScope);
    yaml << YAML::EndMap;
  }
  yaml << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  // The directive Sublime Text expects first; yaml-cpp writes no directives.
  return std::string("%YAML 1.2\n---\n") + yaml.c_str() + "\n";
}

}  // namespace qvx::syntax
