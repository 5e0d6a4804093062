/*
 * Turns JSON parameters into plain values and builds small JSON objects and file URIs. The readers
 * of ParamReader don't stop at a wrong shape: they record it through Fail and go on with an empty
 * value. A caller can therefore read several values in a row and ask Done once at the end, as
 * ReadDocumentPosition does.
 */
#include "cli/lsp/json_params.h"

#include <cmath>
#include <filesystem>
#include <system_error>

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
  // The range is checked before the cast below, because converting a double that doesn't fit is
  // undefined. 3.0 passes, while 3.5 fails as its floor is 3.
  if (!value.isDouble() || number < 0 || number > 2147483647.0 || std::floor(number) != number) {
    Fail(what, "a whole number from 0 to 2147483647");
    return 0;
  }
  return static_cast<std::uint32_t>(number);
}

TextPosition ParamReader::Position(const QJsonValue& value, const char* what) {
  const QJsonObject position = Object(value, what);
  // Braced initialisers are evaluated left to right, so a wrong line is reported ahead of a wrong
  // character.
  return {Unsigned(position["line"], "position.line"),
          Unsigned(position["character"], "position.character")};
}

QString ParamReader::DocumentUri(const QJsonValue& params) {
  const QJsonObject object = Object(params, "params");
  // A missing key reads as an undefined value, which fails the check like a wrong type. If
  // "textDocument" is no object, that error is kept and the one about its "uri" is dropped.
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

// `*read` is written even when the result is false, so its values count only after true.
bool ReadDocumentPosition(const QJsonValue& params, DocumentPosition* read, std::string* err) {
  ParamReader reader;
  read->uri = reader.DocumentUri(params);
  read->position = reader.Position(params.toObject()["position"], "position");
  return reader.Done(err);
}

QJsonObject PositionJson(std::uint32_t line, std::uint32_t character) {
  // QJsonValue has no constructor for unsigned integers; qint64 holds the whole range of uint32_t.
  return {{"line", static_cast<qint64>(line)}, {"character", static_cast<qint64>(character)}};
}

QJsonObject MarkupJson(bool markdown, const std::string& text) {
  return {{"kind", markdown ? "markdown" : "plaintext"}, {"value", QString::fromStdString(text)}};
}

QString FileUri(const std::string& path) {
  std::error_code error;
  std::filesystem::path name = std::filesystem::absolute(path, error);
  if (error) name = path;
  // Every byte of the name but the unreserved characters and "/" as a
  // percent escape, so a non-ASCII name's UTF-8 is escaped byte by byte.
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  // Dot parts are resolved by text alone: "/a/b/../c" becomes "/a/c" without a look at links on
  // disk.
  for (const char c : name.lexically_normal().string()) {
    // Unsigned, so that the shift and mask below give indices from 0 to 15: byte 0xC3 becomes
    // "%C3".
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || c == '/') {
      uri += c;
    } else {
      uri += '%';
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return QString::fromLatin1(uri.data(), static_cast<qsizetype>(uri.size()));
}

QJsonObject LineRangeJson(std::uint32_t line, std::uint32_t start, std::uint32_t end) {
  return {{"start", PositionJson(line, start)}, {"end", PositionJson(line, end)}};
}

}  // namespace qvx
