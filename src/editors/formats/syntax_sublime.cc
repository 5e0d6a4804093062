// Sublime Text syntax (.sublime-syntax, YAML): the document is put together
// here and written as YAML by sublime_yaml.cc.
#include "editors/formats/sublime_yaml.h"
#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {

std::optional<std::string> WriteSublimeSyntax(const KeywordSet& set, std::string* err) {
  SublimeSyntax syntax;
  syntax.comment = HeaderComment(set).toStdString();
  syntax.name = kLanguageName;
  for (const QString& extension : set.extensions) {
    syntax.extensions.push_back(extension.toStdString());
  }
  syntax.scope = std::string("source.") + kLanguageId;
  // Of the matches that start at the same place, the first pattern's wins.
  for (const HighlightRule& rule : HighlightRules(set)) {
    syntax.rules.push_back({rule.pattern.toStdString(), ScopeOf(rule.kind)});
  }
  return WriteSublimeYaml(syntax, err);
}

}  // namespace qvx::syntax
