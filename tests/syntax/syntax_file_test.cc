#include <gtest/gtest.h>

#include <QString>
#include <set>
#include <string>
#include <vector>

#include "editors/formats/output_formats.h"

namespace qvx {
namespace {

// The format table: each name once per kind, in lower case, found exactly
// and nothing else; each file name once per kind.
TEST(SyntaxFileTest, FormatTableNamesEachFormatOnce) {
  for (const FormatKind kind : {FormatKind::kSyntax, FormatKind::kCompletion}) {
    std::set<std::string> names, files;
    std::vector<std::string> in_order;
    for (const OutputFormat& format : OutputFormats()) {
      if (format.kind != kind) continue;
      EXPECT_TRUE(names.insert(format.name).second) << format.name;
      in_order.push_back(format.name);
      EXPECT_TRUE(files.insert(format.file_name).second) << format.file_name;
      EXPECT_EQ(FindOutputFormat(kind, format.name), &format);
      EXPECT_EQ(std::string(format.name), QString::fromLatin1(format.name).toLower().toStdString());
      EXPECT_NE(format.write, nullptr) << format.name;
    }
    EXPECT_EQ(OutputFormatNames(kind), in_order);
    EXPECT_FALSE(in_order.empty());
  }
  EXPECT_EQ(FindOutputFormat(FormatKind::kSyntax, "vim-tags"), nullptr);
  for (const char* bad : {"", "Vim", "vim ", "notepad++", "tmlanguage", "lang"})
    EXPECT_EQ(FindOutputFormat(FormatKind::kSyntax, bad), nullptr) << '"' << bad << '"';
}

// A list with nothing to highlight still gives a file that names the version.
TEST(SyntaxFileTest, EmptyListsStillNameTheVersion) {
  SyntaxInput input;
  input.version = u"QVX Basic 4179 v1.3";
  input.commands = {u"", u"two\nlines"};
  for (const OutputFormat& format : OutputFormats()) {
    if (format.kind != FormatKind::kSyntax || format.binary) continue;
    std::string error;
    const std::string text = format.write(input, &error).value_or(error);
    EXPECT_NE(text.find("QVX Basic 4179 v1.3"), std::string::npos) << format.name;
    EXPECT_EQ(text.find("two"), std::string::npos) << format.name;
  }
}

}  // namespace
}  // namespace qvx
