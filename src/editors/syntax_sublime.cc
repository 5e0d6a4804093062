// Sublime Text syntax (.sublime-syntax, YAML): the document is put together
// here and written as YAML by the program's module, which holds yaml-cpp.
#include "editors/editor_functions.h"
#include "editors/syntax_writers.h"

namespace qvx::syntax {

std::optional<std::string> WriteSublimeSyntax(const KeywordSet& set, std::string* err) {
  SublimeSyntax syntax;
  syntax.comment = HeaderComment(set).toStdString();
  syntax.name = kLanguageName;
  for (const QString& extension : set.extensions)
    syntax.extensions.push_back(extension.toStdString());
  syntax.scope = std::string("source.") + kLanguageId;
  // Of the matches that start at the same place, the first pattern's wins.
  for (const KeywordRule& rule : KeywordRules(set)) {
    syntax.rules.push_back(
        {rule.pattern.toStdString(), rule.command ? kCommandScope : kFunctionScope});
  }
  std::string load_error;
  const EditorFunctions* functions = LoadEditorFunctions(&load_error);
  if (functions == nullptr) {
    if (err != nullptr) *err = "cannot write the .sublime-syntax: " + load_error;
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> yaml = functions->write_sublime_yaml(syntax, error);
  if (!yaml && err != nullptr) *err = error;
  return yaml;
}

}  // namespace qvx::syntax
