#include "cli/lsp/json_params.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <cmath>

namespace qvx {

QJsonObject ParamReader::Object(const QJsonValue& value, const char* what) {
  if (!value.isObject()) Fail(what, "an object");
  return value.toObject();
}

QString ParamReader::String(const QJsonValue& value, const char* what) {
  if (!value.isString()) Fail(what, "a string");
  return value.toString();
}

QJsonArray ParamReader::Array(const QJsonValue& value, const char* what) {
  if (!value.isArray()) Fail(what, "an array");
  return value.toArray();
}

std::uint32_t ParamReader::Unsigned(const QJsonValue& value, const char* what) {
  const double number = value.toDouble(-1);
  if (!value.isDouble() || number < 0 || number > 2147483647.0 || std::floor(number) != number) {
    Fail(what, "a whole number from 0 to 2147483647");
    return 0;
  }
  return static_cast<std::uint32_t>(number);
}

TextPosition ParamReader::Position(const QJsonValue& value, const char* what) {
  const QJsonObject position = Object(value, what);
  return {Unsigned(position["line"], "position.line"),
          Unsigned(position["character"], "position.character")};
}

QString ParamReader::DocumentUri(const QJsonValue& params) {
  const QJsonObject object = Object(params, "params");
  return String(Object(object["textDocument"], "textDocument")["uri"], "textDocument.uri");
}

bool ParamReader::Done(std::string* err) const {
  if (error_.empty()) return true;
  if (err != nullptr) *err = error_;
  return false;
}

void ParamReader::Fail(const char* what, const char* kind) {
  if (error_.empty()) error_ = std::string(what) + " must be " + kind;
}

bool ReadDocumentPosition(const QJsonValue& params, DocumentPosition* read, std::string* err) {
  ParamReader reader;
  read->uri = reader.DocumentUri(params);
  read->position = reader.Position(params.toObject()["position"], "position");
  return reader.Done(err);
}

QJsonObject PositionJson(std::uint32_t line, std::uint32_t character) {
  return {{"line", static_cast<qint64>(line)}, {"character", static_cast<qint64>(character)}};
}

QJsonObject MarkupJson(bool markdown, const std::string& text) {
  return {{"kind", markdown ? "markdown" : "plaintext"}, {"value", QString::fromStdString(text)}};
}

QString FileUri(const std::string& path) {
  const QString name =
      QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).absoluteFilePath();
  return QUrl::fromLocalFile(name).toString(QUrl::FullyEncoded);
}

QJsonObject LineRangeJson(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
  return {{"start", PositionJson(line, start)}, {"end", PositionJson(line, end)}};
}

}  // namespace qvx
