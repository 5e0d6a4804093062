// TextMate grammar in JSON (VS Code reads it from an extension's syntaxes/).
// JSON has no comments; the header text goes into the grammar's "comment".
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {

std::string WriteTextMateSyntax(const KeywordSet& set) {
  QJsonArray patterns;
  // Of the matches that start at the same place, the first pattern's wins.
  for (const HighlightRule& rule : HighlightRules(set)) {
    patterns.append(QJsonObject{{"name", ScopeOf(rule.kind)}, {"match", rule.pattern}});
  }
  QJsonObject grammar{
      {"comment", HeaderComment(set)},
      {"name", kLanguageName},
      {"scopeName", QStringLiteral("source.") + kLanguageId},
      {"fileTypes", QJsonArray::fromStringList(set.extensions)},
      {"patterns", patterns},
  };
  return QJsonDocument(grammar).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace qvx::syntax
