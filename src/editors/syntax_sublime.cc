// Sublime Text syntax (.sublime-syntax, YAML), written with yaml-cpp.
#include <yaml-cpp/yaml.h>

#include "editors/syntax_writers.h"

namespace qvx::syntax {

std::string WriteSublimeSyntax(const KeywordSet& set) {
  YAML::Emitter yaml;
  yaml << YAML::Comment(HeaderComment(set).toStdString());
  yaml << YAML::BeginMap;
  yaml << YAML::Key << "name" << YAML::Value << kLanguageName;
  yaml << YAML::Key << "file_extensions" << YAML::Value << YAML::Flow << YAML::BeginSeq << "bas"
       << YAML::EndSeq;
  yaml << YAML::Key << "scope" << YAML::Value << (std::string("source.") + kLanguageId);
  yaml << YAML::Key << "contexts" << YAML::Value << YAML::BeginMap;
  yaml << YAML::Key << "main" << YAML::Value << YAML::BeginSeq;
  for (auto [entries, scope] :
       {std::pair{&set.commands, kCommandScope}, std::pair{&set.functions, kFunctionScope}}) {
    for (const QString& pattern : KeywordRegexes(*entries, set.case_sensitive)) {
      yaml << YAML::BeginMap;
      yaml << YAML::Key << "match" << YAML::Value << YAML::SingleQuoted << pattern.toStdString();
      yaml << YAML::Key << "scope" << YAML::Value << scope;
      yaml << YAML::EndMap;
    }
  }
  yaml << YAML::EndSeq << YAML::EndMap << YAML::EndMap;
  // The directive Sublime Text expects first; yaml-cpp writes no directives.
  return std::string("%YAML 1.2\n---\n") + yaml.c_str() + "\n";
}

}  // namespace qvx::syntax
