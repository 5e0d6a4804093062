#include "cli/result_text.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "base/text_codec.h"
#include "base/text_pane.h"
#include "cli/cli_messages.h"
#include "keywords/export_keywords.h"
#include "keywords/sort_keywords.h"

namespace qvx {

namespace {

KeywordList TextsOf(const std::vector<FoundKeyword>& keywords) {
  KeywordList list;
  list.reserve(keywords.size());
  for (const FoundKeyword& found : keywords) list.push_back(found.keyword);
  return list;
}

// What a window command leaves on the clipboard, run on an in-memory pane
// and clipboard, so the text is the window's own to the byte.
template <typename Command>
QByteArray ClipboardText(const std::vector<FoundKeyword>& keywords, Command command) {
  KeywordList list = TextsOf(keywords);
  TextPane pane;
  TextClipboard clipboard;
  command(list, pane, clipboard);
  return QByteArray::fromStdString(ToUtf8(clipboard.Content()));
}

}  // namespace

QByteArray ListText(const std::vector<FoundKeyword>& keywords, bool json) {
  if (!json) {
    // Room for ASCII keywords, taken once: a long list is not copied as it grows.
    qsizetype size = 0;
    for (const FoundKeyword& found : keywords) size += qsizetype(found.keyword.size()) + 1;
    QByteArray text;
    text.reserve(size);
    for (const FoundKeyword& found : keywords) {
      text += ToUtf8(found.keyword);
      text += '\n';
    }
    return text;
  }
  // One object per line, each written by QJsonDocument as it comes, so a
  // long list is never held as one document tree.
  QByteArray text = "[\n";
  for (size_t i = 0; i < keywords.size(); ++i) {
    const FoundKeyword& found = keywords[i];
    text += QJsonDocument(QJsonObject{
                              {"keyword", QString::fromStdU16String(found.keyword)},
                              {"category", QString::fromLatin1(CategoryName(found.category))},
                              {"file", ShownPath(found.file)},
                              {"line", static_cast<qint64>(found.line)},
                          })
                .toJson(QJsonDocument::Compact);
    text += i + 1 < keywords.size() ? ",\n" : "\n";
  }
  text += "]\n";
  return text;
}

QByteArray SortText(const std::vector<FoundKeyword>& keywords) {
  return ClipboardText(keywords, SortKeywords);
}

QByteArray ExportText(const std::vector<FoundKeyword>& keywords) {
  return ClipboardText(keywords, ExportKeywords);
}

QByteArray DiffText(const std::vector<KeywordChange>& changes) {
  std::string text;
  for (const KeywordChange& change : changes) {
    text += change.added ? "+ " : "- ";
    text += ToUtf8(change.keyword);
    text += " (";
    text += CategoryName(change.category);
    text += ")\n";
  }
  return QByteArray::fromStdString(text);
}

}  // namespace qvx
