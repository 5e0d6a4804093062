// KSyntaxHighlighting (Kate, KWrite, KDevelop) definition: RegExpr rules in
// one context, for keywords, comments, strings and numbers. Keyword lists can't be used: their
// words end at the engine's delimiters, which a blank always is, so "end if" could never be one
// word.
#include <QXmlStreamWriter>
#include <algorithm>

#include "editors/formats/syntax_writers.h"

namespace qvx::syntax {
namespace {

// The engine tries the rules in order at each place and takes the first
// that matches.
void WriteRules(QXmlStreamWriter& xml, const KeywordSet& set) {
  for (const HighlightRule& rule : HighlightRules(set)) {
    const char* attribute = "Number";
    switch (rule.kind) {
      case RuleKind::kCommand:
        attribute = "Command";
        break;
      case RuleKind::kFunction:
        attribute = "Function";
        break;
      case RuleKind::kComment:
        attribute = "Comment";
        break;
      case RuleKind::kString:
        attribute = "String";
        break;
      case RuleKind::kNumber:
        break;
    }
    xml.writeStartElement("RegExpr");
    xml.writeAttribute("attribute", attribute);
    xml.writeAttribute("context", "#stay");
    xml.writeAttribute("String", rule.pattern);
    xml.writeEndElement();
  }
}

}  // namespace

std::string WriteKateSyntax(const KeywordSet& set) {
  QByteArray bytes;
  QXmlStreamWriter xml(&bytes);
  xml.setAutoFormatting(true);
  xml.writeStartDocument();
  xml.writeDTD("<!DOCTYPE language>");
  xml.writeComment(XmlHeaderComment(set));
  xml.writeStartElement("language");
  xml.writeAttribute("name", kLanguageName);
  xml.writeAttribute("section", "Sources");
  xml.writeAttribute("extensions",
                     QStringLiteral("*.") + set.extensions.join(QStringLiteral(";*.")));
  // Above the built-in BASIC definitions, so files of this extension open as
  // QVX Basic.
  xml.writeAttribute("priority", "20");
  xml.writeAttribute("version", "1");
  xml.writeAttribute("kateversion", "5.0");
  xml.writeAttribute("casesensitive", set.case_sensitive ? "1" : "0");

  xml.writeStartElement("highlighting");
  // Kate completes from a definition's keyword lists. The rules below don't
  // use them (their word ends are the engine's, not ours), so the lists
  // serve completion alone.
  for (auto [name, entries] :
       {std::pair{"commands", &set.commands}, std::pair{"functions", &set.functions}}) {
    xml.writeStartElement("list");
    xml.writeAttribute("name", name);
    for (const KeywordEntry& entry : *entries) {
      // XML can't hold most control characters; such a keyword is only
      // highlighted, through its escaped pattern.
      const bool control = std::any_of(entry.text.begin(), entry.text.end(), [](QChar c) {
        return c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F);
      });
      if (!control) xml.writeTextElement("item", entry.text);
    }
    xml.writeEndElement();
  }
  xml.writeStartElement("contexts");
  xml.writeStartElement("context");
  xml.writeAttribute("name", "Normal");
  xml.writeAttribute("attribute", "Normal Text");
  xml.writeAttribute("lineEndContext", "#stay");
  WriteRules(xml, set);
  xml.writeEndElement();  // context
  xml.writeEndElement();  // contexts

  xml.writeStartElement("itemDatas");
  for (auto [name, style] :
       {std::pair{"Normal Text", "dsNormal"}, std::pair{"Command", "dsKeyword"},
        std::pair{"Function", "dsFunction"}, std::pair{"Comment", "dsComment"},
        std::pair{"String", "dsString"}, std::pair{"Number", "dsDecVal"}}) {
    xml.writeStartElement("itemData");
    xml.writeAttribute("name", name);
    xml.writeAttribute("defStyleNum", style);
    xml.writeEndElement();
  }
  xml.writeEndElement();  // itemDatas
  xml.writeEndElement();  // highlighting
  // What Kate's "Comment" action puts before a line.
  xml.writeStartElement("general");
  xml.writeStartElement("comments");
  xml.writeStartElement("comment");
  xml.writeAttribute("name", "singleLine");
  xml.writeAttribute("start", "'");
  xml.writeEndElement();
  xml.writeEndElement();  // comments
  xml.writeEndElement();  // general
  xml.writeEndElement();  // language
  xml.writeEndDocument();
  return bytes.toStdString();
}

}  // namespace qvx::syntax
