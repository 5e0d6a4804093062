// Notepad++ User Defined Language 2.1, in the XML form of its import dialog.
// Commands go to Keywords1 and functions to Keywords2. A blank inside a
// keyword makes it a multi-part keyword, written in double quotes. Notepad++
// stops colouring a keyword group past about 30,000 characters, so a longer
// list goes on in the spare groups with the same style: commands in
// Keywords3, 5 and 7, functions in Keywords4, 6 and 8; whatever still remains
// stays in the last group of its kind. Keywords holding a double quote or a
// control character can't be written in a group and are left out.
#include <QXmlStreamWriter>
#include <array>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {
namespace {

constexpr qsizetype kGroupCharacters = 30000;

// Colours (RRGGBB) of the two kinds, bold like the editor's own keywords.
constexpr char kCommandColour[] = "0000FF";
constexpr char kFunctionColour[] = "8000FF";
// Comments, numbers and strings (the first delimiter pair) as the editor's
// own languages show them.
constexpr char kCommentColour[] = "008000";
constexpr char kNumberColour[] = "FF8000";
constexpr char kStringColour[] = "808080";

std::vector<QString> SplitIntoGroups(const std::vector<KeywordEntry>& entries, int groups) {
  std::vector<QString> out(groups);
  int g = 0;
  for (const auto& entry : entries) {
    const QString& text = entry.text;
    const bool control = std::any_of(text.begin(), text.end(), [](QChar c) {
      return c.unicode() < 0x20 || c.unicode() == 0x7F;
    });
    if (control || text.contains(u'"')) continue;
    const QString word = text.contains(u' ') ? u'"' + text + u'"' : text;
    if (!out[g].isEmpty() && out[g].size() + 1 + word.size() > kGroupCharacters && g + 1 < groups) {
      ++g;
    }
    if (!out[g].isEmpty()) out[g] += u' ';
    out[g] += word;
  }
  return out;
}

void WriteList(QXmlStreamWriter& xml, const QString& name, const QString& words) {
  xml.writeStartElement("Keywords");
  xml.writeAttribute("name", name);
  xml.writeCharacters(words);
  xml.writeEndElement();
}

void WriteStyle(QXmlStreamWriter& xml, const QString& name, const char* colour, bool bold) {
  xml.writeStartElement("WordsStyle");
  xml.writeAttribute("name", name);
  xml.writeAttribute("fgColor", colour);
  xml.writeAttribute("bgColor", "FFFFFF");
  xml.writeAttribute("fontName", "");
  xml.writeAttribute("fontStyle", bold ? "1" : "0");
  xml.writeAttribute("nesting", "0");
  xml.writeEndElement();
}

}  // namespace

std::string WriteNotepadPlusPlusSyntax(const KeywordSet& set) {
  const std::vector<QString> commands = SplitIntoGroups(set.commands, 4);
  const std::vector<QString> functions = SplitIntoGroups(set.functions, 4);
  std::array<QString, 9> groups;  // 1-based: groups[1] is Keywords1
  for (int i = 0; i < 4; ++i) {
    groups[1 + 2 * i] = commands[i];
    groups[2 + 2 * i] = functions[i];
  }

  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeStartElement("NotepadPlus");
  xml.writeComment(XmlHeaderComment(set));
  xml.writeStartElement("UserLang");
  xml.writeAttribute("name", kLanguageName);
  xml.writeAttribute("ext", set.extensions.join(u' '));
  xml.writeAttribute("udlVersion", "2.1");

  xml.writeStartElement("Settings");
  xml.writeStartElement("Global");
  xml.writeAttribute("caseIgnored", set.case_sensitive ? "no" : "yes");
  xml.writeAttribute("allowFoldOfComments", "no");
  xml.writeAttribute("foldCompact", "no");
  xml.writeAttribute("forcePureLC", "0");
  xml.writeAttribute("decimalSeparator", "0");
  xml.writeEndElement();
  xml.writeStartElement("Prefix");
  for (int i = 1; i <= 8; ++i) xml.writeAttribute(QStringLiteral("Keywords%1").arg(i), "no");
  xml.writeEndElement();
  xml.writeEndElement();  // Settings

  xml.writeStartElement("KeywordLists");
  // Line comments begin at "'" and, where the lists hold it, at REM; a
  // string runs from '"' to the next '"' or the line's end.
  WriteList(xml, "Comments",
            RemStartsComment(set) ? QStringLiteral("00' 00REM 01 02 03 04")
                                  : QStringLiteral("00' 01 02 03 04"));
  for (const char* name :
       {"Numbers, prefix1", "Numbers, prefix2", "Numbers, extras1", "Numbers, extras2",
        "Numbers, suffix1", "Numbers, suffix2", "Numbers, range", "Operators1", "Operators2"}) {
    WriteList(xml, name, "");
  }
  for (const char* place : {"code1", "code2", "comment"}) {
    for (const char* part : {"open", "middle", "close"}) {
      WriteList(xml, QStringLiteral("Folders in %1, %2").arg(place, part), "");
    }
  }
  for (int i = 1; i <= 8; ++i) WriteList(xml, QStringLiteral("Keywords%1").arg(i), groups[i]);
  WriteList(xml, "Delimiters",
            "00\" 01 02\" 02((EOL)) 03 04 05 06 07 08 09 10 11 12 13 14 15 16 17 18 19 20 21 "
            "22 23");
  xml.writeEndElement();  // KeywordLists

  xml.writeStartElement("Styles");
  WriteStyle(xml, "DEFAULT", "000000", false);
  WriteStyle(xml, "COMMENTS", kCommentColour, false);
  WriteStyle(xml, "LINE COMMENTS", kCommentColour, false);
  WriteStyle(xml, "NUMBERS", kNumberColour, false);
  for (int i = 1; i <= 8; ++i) {
    WriteStyle(xml, QStringLiteral("KEYWORDS%1").arg(i), i % 2 ? kCommandColour : kFunctionColour,
               true);
  }
  for (const char* name :
       {"OPERATORS", "FOLDER IN CODE1", "FOLDER IN CODE2", "FOLDER IN COMMENT"}) {
    WriteStyle(xml, name, "000000", false);
  }
  WriteStyle(xml, "DELIMITERS1", kStringColour, false);
  for (int i = 2; i <= 8; ++i) {
    WriteStyle(xml, QStringLiteral("DELIMITERS%1").arg(i), "000000", false);
  }
  xml.writeEndElement();  // Styles

  xml.writeEndElement();  // UserLang
  xml.writeEndElement();  // NotepadPlus
  xml.writeEndDocument();
  return bytes.toStdString();
}

}  // namespace qvx::syntax
