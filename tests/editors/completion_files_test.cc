#include "editors/formats/completion_files.h"

#include <gtest/gtest.h>

#include <QXmlStreamReader>
#include <vector>

#include "editors/formats/emacs_mode.h"
#include "editors/formats/output_formats.h"

namespace qvx {
namespace {

struct NotepadEntry {
  std::string name;
  bool function;
};

std::vector<NotepadEntry> NotepadEntries(const std::string& xml, std::string* ignore_case = nullptr,
                                         std::string* word_chars = nullptr) {
  std::vector<NotepadEntry> out;
  QXmlStreamReader reader(QByteArray::fromStdString(xml));
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement) continue;
    const auto attributes = reader.attributes();
    if (reader.name() == u"Environment") {
      if (ignore_case) *ignore_case = attributes.value("ignoreCase").toString().toStdString();
      if (word_chars) *word_chars = attributes.value("additionalWordChar").toString().toStdString();
    } else if (reader.name() == u"KeyWord") {
      out.push_back(
          {attributes.value("name").toString().toStdString(), attributes.value("func") == u"yes"});
    }
  }
  EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
  return out;
}

std::vector<std::string> Names(const std::vector<NotepadEntry>& entries) {
  std::vector<std::string> names;
  for (const auto& entry : entries) names.push_back(entry.name);
  return names;
}

// Notepad++ searches its completion list by halves, so the order must be its
// own: bytes with a-z taken as A-Z when case is ignored ("_" after every
// letter), plain bytes otherwise ("_" between the upper and the lower case).
TEST(CompletionFilesTest, NotepadPlusPlusListIsInTheEditorsOrder) {
  SyntaxInput input;
  input.commands = {u"abc", u"ABD", u"A_B", u"end if", u"Zed", u"AB"};
  input.functions = {u"mid$", u"dht.hum"};
  std::string ignore_case, word_chars;
  const auto folded =
      NotepadEntries(WriteNotepadPlusPlusCompletion(input), &ignore_case, &word_chars);
  EXPECT_EQ(ignore_case, "yes");
  EXPECT_EQ(word_chars, "$.");
  EXPECT_EQ(Names(folded),
            (std::vector<std::string>{"AB", "abc", "ABD", "A_B", "dht.hum", "mid$", "Zed"}))
      << "a keyword with a blank can't be completed and is left out";
  for (const auto& entry : folded)
    EXPECT_EQ(entry.function, entry.name == "mid$" || entry.name == "dht.hum") << entry.name;

  input.case_sensitive = true;
  const auto exact = NotepadEntries(WriteNotepadPlusPlusCompletion(input), &ignore_case);
  EXPECT_EQ(ignore_case, "no");
  EXPECT_EQ(Names(exact),
            (std::vector<std::string>{"AB", "ABD", "A_B", "Zed", "abc", "dht.hum", "mid$"}));
}

// Every file written for an editor says it is ours near its start, and only
// there counts: a file that merely mentions the program further down is not.
TEST(CompletionFilesTest, EveryFileCarriesTheStamp) {
  SyntaxInput input;
  input.version = u"v1 -- test";
  input.commands = {u"PRINT", u"end if"};
  input.functions = {u"MID$"};
  std::string error;
  const auto vsix = WriteVsCodeExtension(input, {"bas"}, &error);
  ASSERT_TRUE(vsix) << error;
  const std::pair<const char*, std::string> files[] = {
      {"vim ftdetect", WriteVimFtdetect({"bas"})},
      {"vim ftplugin", WriteVimFtplugin(input)},
      {"tags", WriteVimTags(input)},
      {"sublime completions", WriteSublimeCompletions(input)},
      {"sublime settings", WriteSublimeSettings(input)},
      {"geany filetype", WriteGeanyFiletype(input, {"bas"})},
      {"notepad++ completion", WriteNotepadPlusPlusCompletion(input)},
      {"vsix", *vsix},
  };
  for (const auto& [name, bytes] : files) EXPECT_TRUE(HoldsEditorFileStamp(bytes)) << name;
  for (const OutputFormat& format : OutputFormats()) {
    if (format.binary) continue;  // the package's files are stamped inside it
    std::string error;
    EXPECT_TRUE(HoldsEditorFileStamp(format.write(input, &error).value_or(error)))
        << format.name << error;
  }
  EXPECT_FALSE(HoldsEditorFileStamp(std::string(600, '#') + kEditorFileStamp));
}

// The package is the same bytes for the same keywords, and new keywords make
// a new package.
TEST(CompletionFilesTest, VsixIsReproducible) {
  SyntaxInput input;
  input.commands = {u"PRINT"};
  std::string error;
  const auto first = WriteVsCodeExtension(input, {"bas"}, &error);
  const auto second = WriteVsCodeExtension(input, {"bas"}, &error);
  ASSERT_TRUE(first && second) << error;
  EXPECT_EQ(*first, *second);
  EXPECT_EQ(first->substr(0, 4), std::string("PK\x03\x04", 4));
  input.commands.push_back(u"GOTO");
  EXPECT_NE(*WriteVsCodeExtension(input, {"bas"}, &error), *first);
}

// Vim and Geany read the tags file in the sorted order its header promises;
// functions carry their kind and an empty signature, commands their own kind.
TEST(CompletionFilesTest, TagsAreSortedByBytes) {
  SyntaxInput input;
  input.commands = {u"b", u"B", u"é", u"a_b"};
  input.functions = {u"aB$"};
  input.case_sensitive = true;
  const std::string tags = WriteVimTags(input);
  std::vector<std::string> names;
  size_t at = 0;
  while (at < tags.size()) {
    const size_t end = tags.find('\n', at);
    const std::string line = tags.substr(at, end - at);
    at = end + 1;
    if (line.starts_with("!_TAG_")) continue;
    names.push_back(line.substr(0, line.find('\t')));
    if (names.back() == "aB$") {
      EXPECT_NE(line.find("\tkind:f\tsignature:()"), std::string::npos) << line;
    } else {
      EXPECT_NE(line.find("\tkind:k"), std::string::npos) << line;
    }
  }
  EXPECT_EQ(names, (std::vector<std::string>{"B", "aB$", "a_b", "b", "é"}));
  EXPECT_NE(tags.find("!_TAG_FILE_SORTED\t1\t"), std::string::npos);
}

// Geany colours what its assembler lexer reads as one word (ASCII letters,
// digits, "_" and ".", not starting with a digit); the rest is named, and
// left out of the filetype's lists, where it could never match.
TEST(CompletionFilesTest, GeanyListsOnlyWhatItCanColour) {
  SyntaxInput input;
  input.commands = {u"PRINT", u"_TRACE", u"end if", u"9LIVES", u".x", u".5e"};
  input.functions = {u"dht.hum", u"LEN$", u"café", u"ABS"};
  const auto uncoloured = GeanyUncolouredKeywords(input);
  EXPECT_EQ(uncoloured,
            (std::vector<std::u16string>{u".5e", u"9LIVES", u"LEN$", u"café", u"end if"}));
  const std::string filetype = WriteGeanyFiletype(input, {"bas"});
  EXPECT_NE(filetype.find("\ninstructions=.x print _trace\n"), std::string::npos) << filetype;
  EXPECT_NE(filetype.find("\nregisters=abs dht.hum\n"), std::string::npos) << filetype;
  EXPECT_NE(filetype.find("\nlexer_filetype=ASM\n"), std::string::npos);
}

// Geany finds tags by a prefix of the same case: unless the list is case
// sensitive, each keyword comes in lower and upper case too, sorted by bytes.
TEST(CompletionFilesTest, GeanyTagsHoldEachCase) {
  SyntaxInput input;
  input.functions = {u"Chr$"};
  input.commands = {u"print"};
  auto names = [](const std::string& tags) {
    std::vector<std::string> out;
    for (size_t at = 0; at < tags.size();) {
      const size_t end = tags.find('\n', at);
      const std::string line = tags.substr(at, end - at);
      at = end + 1;
      if (!line.starts_with("!_TAG_")) out.push_back(line.substr(0, line.find('\t')));
    }
    return out;
  };
  EXPECT_EQ(names(WriteGeanyTags(input)),
            (std::vector<std::string>{"CHR$", "Chr$", "PRINT", "chr$", "print"}));
  input.case_sensitive = true;
  EXPECT_EQ(names(WriteGeanyTags(input)), (std::vector<std::string>{"Chr$", "print"}));
}

// Emacs reads the server's command and the keywords as string literals:
// a quote, a backslash or a control character can't end one early or add
// code after it.
TEST(EmacsModeTest, StringLiteralsHoldAnyText) {
  const std::pair<const char*, const char*> table[] = {
      {"plain", "\"plain\""},
      {"a\"b", "\"a\\\"b\""},
      {"c:\\x", "\"c:\\\\x\""},
      {"\") (shell-command \"rm", "\"\\\") (shell-command \\\"rm\""},
      {"tab\there\x1b\x7f", "\"tab\\011here\\033\\177\""},
      {"é", "\"é\""},
  };
  for (const auto& [text, literal] : table) EXPECT_EQ(ElispString(text), literal) << text;
  const std::string autoloads = WriteEmacsAutoloads({"bas", "c++"}, {"/p/q\"x", "lsp"});
  EXPECT_NE(autoloads.find("(regexp-quote \"c++\")"), std::string::npos);
  EXPECT_NE(autoloads.find("(\"/p/q\\\"x\" \"lsp\")"), std::string::npos);
  EXPECT_EQ(WriteEmacsAutoloads({"bas"}, {}).find("eglot"), std::string::npos);
}

}  // namespace
}  // namespace qvx
