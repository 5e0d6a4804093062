// GtkSourceView 5 language definition (.lang): one simple context per
// pattern, mapped to the styles def:keyword, def:builtin, def:comment,
// def:string and def:decimal. As in the system's own language files, the
// language's context is of the class "no-spell-check", so spell checkers
// (GNOME Text Editor's) pass over keywords and code, and comments and
// strings take that class off again.
#include <QXmlStreamWriter>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {
namespace {

// Where several contexts match at one place, the first one listed wins.
void WriteContexts(QXmlStreamWriter& xml, const KeywordSet& set) {
  int n = 0;
  for (const HighlightRule& rule : HighlightRules(set)) {
    QString style, spelling;
    switch (rule.kind) {
      case RuleKind::kCommand:
        style = QStringLiteral("command");
        break;
      case RuleKind::kFunction:
        style = QStringLiteral("function");
        break;
      case RuleKind::kComment:
        style = spelling = QStringLiteral("comment");
        break;
      case RuleKind::kString:
        style = spelling = QStringLiteral("string");
        break;
      case RuleKind::kNumber:
        style = QStringLiteral("number");
        break;
    }
    xml.writeStartElement("context");
    xml.writeAttribute("id", style + u'-' + QString::number(++n));
    xml.writeAttribute("style-ref", style);
    if (!spelling.isEmpty()) {
      xml.writeAttribute("class", spelling);
      xml.writeAttribute("class-disabled", "no-spell-check");
    }
    xml.writeTextElement("match", rule.pattern);
    xml.writeEndElement();
  }
}

}  // namespace

std::string WriteGtkSourceViewSyntax(const KeywordSet& set) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeComment(XmlHeaderComment(set));
  xml.writeStartElement("language");
  xml.writeAttribute("id", kLanguageId);
  xml.writeAttribute("name", kLanguageName);
  xml.writeAttribute("version", "2.0");
  xml.writeAttribute("section", "Source");

  xml.writeStartElement("metadata");
  xml.writeStartElement("property");
  xml.writeAttribute("name", "globs");
  xml.writeCharacters(QStringLiteral("*.") + set.extensions.join(QStringLiteral(";*.")));
  xml.writeEndElement();
  xml.writeStartElement("property");
  xml.writeAttribute("name", "line-comment-start");
  xml.writeCharacters(QStringLiteral("'"));
  xml.writeEndElement();
  xml.writeEndElement();

  xml.writeStartElement("styles");
  for (auto [id, name, map] : {std::tuple{"command", "Command", "def:keyword"},
                               std::tuple{"function", "Function", "def:builtin"},
                               std::tuple{"comment", "Comment", "def:comment"},
                               std::tuple{"string", "String", "def:string"},
                               std::tuple{"number", "Number", "def:decimal"}}) {
    xml.writeStartElement("style");
    xml.writeAttribute("id", id);
    xml.writeAttribute("name", name);
    xml.writeAttribute("map-to", map);
    xml.writeEndElement();
  }
  xml.writeEndElement();

  xml.writeStartElement("definitions");
  xml.writeStartElement("context");
  xml.writeAttribute("id", kLanguageId);
  xml.writeAttribute("class", "no-spell-check");
  xml.writeStartElement("include");
  WriteContexts(xml, set);
  xml.writeEndElement();  // include
  xml.writeEndElement();  // context
  xml.writeEndElement();  // definitions
  xml.writeEndElement();  // language
  xml.writeEndDocument();
  return bytes.toStdString();
}

}  // namespace qvx::syntax
