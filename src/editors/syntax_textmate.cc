// TextMate grammar in JSON (VS Code reads it from an extension's syntaxes/).
// JSON has no comments; the header text goes into the grammar's "comment".
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "editors/syntax_writers.h"

namespace qvx::syntax {

std::string WriteTextMateSyntax(const KeywordSet& set) {
  QJsonArray patterns;
  for (auto [entries, scope] :
       {std::pair{&set.commands, kCommandScope}, std::pair{&set.functions, kFunctionScope}}) {
    for (const QString& pattern : KeywordRegexes(*entries, set.case_sensitive)) {
      patterns.append(QJsonObject{{"name", scope}, {"match", pattern}});
    }
  }
  QJsonObject grammar{
      {"comment", HeaderComment(set)},
      {"name", kLanguageName},
      {"scopeName", QStringLiteral("source.") + kLanguageId},
      {"fileTypes", QJsonArray{"bas"}},
      {"patterns", patterns},
  };
  return QJsonDocument(grammar).toJson(QJsonDocument::Indented).toStdString();
}

}  // namespace qvx::syntax
