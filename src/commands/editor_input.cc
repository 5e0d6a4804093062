/*
 * Sorts found keywords into the input that editor files are written from, with commands and
 * functions in separate lists and the first version entry as the version text.
 */
#include "commands/editor_input.h"

namespace qvx {

std::u16string EditorVersion(const std::vector<FoundKeyword>& keywords) {
  for (const FoundKeyword& found : keywords) {
    if (found.category == KeywordCategory::kVersion) return found.keyword;
  }
  return {};
}

SyntaxInput EditorInput(const std::vector<FoundKeyword>& keywords, bool case_sensitive,
                        const std::vector<std::string>& extensions) {
  SyntaxInput input;
  input.case_sensitive = case_sensitive;
  input.extensions = extensions;
  input.version = EditorVersion(keywords);
  // Duplicates are kept, and entries of other categories, versions included, reach neither list.
  for (const FoundKeyword& found : keywords) {
    if (found.category == KeywordCategory::kCommand) {
      input.commands.push_back(found.keyword);
    } else if (found.category == KeywordCategory::kFunction) {
      input.functions.push_back(found.keyword);
    }
  }
  return input;
}

}  // namespace qvx
