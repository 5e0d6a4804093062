#include "editors/formats/syntax_file.h"

#include <gtest/gtest.h>

#include "syntax/syntax_file_names.h"

namespace qvx {
namespace {

// The format names of the command line and the file names each editor
// expects.
TEST(SyntaxFileTest, FormatNamesAndFileNames) {
  const std::pair<const char*, const char*> table[] = {
      {"vim", "qvxbasic.vim"},
      {"gtksourceview", "qvxbasic.lang"},
      {"kate", "qvxbasic.xml"},
      {"textmate", "qvxbasic.tmLanguage.json"},
      {"sublime", "qvxbasic.sublime-syntax"},
      {"notepadpp", "qvxbasic.udl.xml"},
  };
  for (const auto& [name, file] : table) {
    const auto format = ParseSyntaxFormat(name);
    ASSERT_TRUE(format.has_value()) << name;
    EXPECT_EQ(SyntaxFileName(*format), file) << name;
  }
  for (const char* bad : {"", "Vim", "vim ", "notepad++", "tmlanguage", "lang"})
    EXPECT_FALSE(ParseSyntaxFormat(bad).has_value()) << '"' << bad << '"';
}

// A list with nothing to highlight still gives a file that names the version.
TEST(SyntaxFileTest, EmptyListsStillNameTheVersion) {
  SyntaxInput input;
  input.version = u"QVX Basic 4179 v1.3";
  input.commands = {u"", u"two\nlines"};
  for (const char* name : {"vim", "gtksourceview", "kate", "textmate", "sublime", "notepadpp"}) {
    std::string error;
    const std::string text =
        WriteSyntaxFile(*ParseSyntaxFormat(name), input, &error).value_or(error);
    EXPECT_NE(text.find("QVX Basic 4179 v1.3"), std::string::npos) << name;
    EXPECT_EQ(text.find("two"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace qvx
