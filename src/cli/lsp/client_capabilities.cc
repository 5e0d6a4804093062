#include "cli/lsp/client_capabilities.h"

#include <QJsonArray>

#include "cli/lsp/json_params.h"

namespace qvx {

namespace {

// Whether the client's formats, most wanted first, put Markdown ahead of
// plain text. A client that names neither gets plain text.
bool WantsMarkdown(const QJsonValue& formats) {
  for (const QJsonValue& format : formats.toArray()) {
    if (format == QStringLiteral("markdown")) return true;
    if (format == QStringLiteral("plaintext")) return false;
  }
  return false;
}

}  // namespace

bool ReadClientDialect(const QJsonValue& params, ClientDialect* dialect, std::string* err) {
  ParamReader reader;
  const QJsonObject object = reader.Object(params, "params");
  if (object.contains("capabilities")) reader.Object(object["capabilities"], "capabilities");
  if (!reader.Done(err)) return false;
  const QJsonObject client = object["capabilities"].toObject();
  const QJsonArray offered = client["general"].toObject()["positionEncodings"].toArray();
  dialect->encoding = offered.contains(QStringLiteral("utf-8")) ? PositionEncoding::kUtf8
                                                                : PositionEncoding::kUtf16;
  // Long completion lists cost the most in JSON: a client that can take the
  // range once for the list and fetch documentation as an item is shown gets
  // lean items; any other gets every item whole.
  const QJsonObject completion = client["textDocument"].toObject()["completion"].toObject();
  dialect->shared_edit_range =
      completion["completionList"].toObject()["itemDefaults"].toArray().contains(
          QStringLiteral("editRange"));
  dialect->documentation_on_resolve = completion["completionItem"]
                                          .toObject()["resolveSupport"]
                                          .toObject()["properties"]
                                          .toArray()
                                          .contains(QStringLiteral("documentation"));
  dialect->completion_markdown =
      WantsMarkdown(completion["completionItem"].toObject()["documentationFormat"]);
  dialect->hover_markdown =
      WantsMarkdown(client["textDocument"].toObject()["hover"].toObject()["contentFormat"]);
  // No capability says how a client filters completion items; Neovim's
  // omnifunc keeps those whose text starts with the typed text, in its case.
  dialect->completion_keeps_typed_case =
      object["clientInfo"].toObject()["name"] == QStringLiteral("Neovim");
  return true;
}

QJsonObject ServerCapabilities(const ClientDialect& dialect) {
  return QJsonObject{
      {"positionEncoding", dialect.encoding == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", QJsonObject{{"openClose", true}, {"change", 2}}},
      {"completionProvider",
       QJsonObject{{"triggerCharacters", QJsonArray{"$", "."}}, {"resolveProvider", true}}},
      {"hoverProvider", true},
      {"definitionProvider", true},
      {"semanticTokensProvider",
       QJsonObject{{"legend", QJsonObject{{"tokenTypes", QJsonArray{"keyword", "function"}},
                                          {"tokenModifiers", QJsonArray{}}}},
                   {"full", true},
                   {"range", true}}},
  };
}

}  // namespace qvx
