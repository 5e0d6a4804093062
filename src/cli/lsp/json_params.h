// Reading the parameters of requests and notifications into plain values,
// and writing the protocol's small shapes (positions, ranges), in Qt Core's
// JSON. The first thing wrong in a message's parameters is what is reported.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cstdint>
#include <string>

#include "cli/lsp/text_document.h"

namespace qvx {

// Checks the shape of parameters as they are read; the first thing wrong is
// kept, and each reader gives an empty value after it.
class ParamReader {
 public:
  QJsonObject Object(const QJsonValue& value, const char* what);
  QString String(const QJsonValue& value, const char* what);
  QJsonArray Array(const QJsonValue& value, const char* what);
  // A whole number from 0 to 2^31 - 1.
  std::uint32_t Unsigned(const QJsonValue& value, const char* what);
  TextPosition Position(const QJsonValue& value, const char* what);
  // params.textDocument.uri
  QString DocumentUri(const QJsonValue& params);

  // True when everything read so far had its shape; otherwise false, with
  // what was wrong ("position.line must be a whole number from 0 to 2147483647") in `*err`.
  bool Done(std::string* err) const;

 private:
  void Fail(const char* what, const char* kind);
  std::string error_;
};

// The document and position of a request (TextDocumentPositionParams).
struct DocumentPosition {
  QString uri;
  TextPosition position;
};
bool ReadDocumentPosition(const QJsonValue& params, DocumentPosition* read, std::string* err);

QJsonObject PositionJson(std::uint32_t line, std::uint32_t character);
// A MarkupContent of `text` (UTF-8), Markdown or plain text.
QJsonObject MarkupJson(bool markdown, const std::string& text);
// The file: URI of a file-system name, made absolute: every byte of it but
// the unreserved characters of RFC 3986 and "/" percent-encoded.
QString FileUri(const std::string& path);
// A range within one line.
QJsonObject LineRangeJson(std::uint32_t line, std::uint32_t start, std::uint32_t end);

}  // namespace qvx
