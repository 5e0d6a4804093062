// GtkSourceView 5 language definition (.lang): one simple context per
// keyword pattern, mapped to the styles def:keyword and def:builtin.
#include <QXmlStreamWriter>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {
namespace {

// Where several contexts match at one place, the first one listed wins.
void WriteContexts(QXmlStreamWriter& xml, const KeywordSet& set) {
  int n = 0;
  for (const KeywordRule& rule : KeywordRules(set)) {
    const QString style = rule.command ? QStringLiteral("command") : QStringLiteral("function");
    xml.writeStartElement("context");
    xml.writeAttribute("id", style + u'-' + QString::number(++n));
    xml.writeAttribute("style-ref", style);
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
  xml.writeEndElement();

  xml.writeStartElement("styles");
  for (auto [id, name, map] : {std::tuple{"command", "Command", "def:keyword"},
                               std::tuple{"function", "Function", "def:builtin"}}) {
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
