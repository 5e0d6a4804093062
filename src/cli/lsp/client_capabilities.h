// What the client announced at initialize that changes the server's
// answers, and the capabilities the server announces in return.
#pragma once

#include <QJsonObject>
#include <string>

#include "cli/lsp/text_document.h"

namespace qvx {

struct ClientDialect {
  PositionEncoding encoding = PositionEncoding::kUtf16;
  // Completion lists take one range for all items (itemDefaults.editRange).
  bool shared_edit_range = false;
  // Completion items get their documentation when resolved, not in the list.
  bool documentation_on_resolve = false;
  // Markdown in completion items' documentation and in hovers, where the
  // client said it shows it; plain text otherwise.
  bool completion_markdown = false;
  bool hover_markdown = false;
  // The client offers only the items whose inserted text begins with what
  // was typed, case and all (Neovim's omnifunc): each item's text keeps the
  // typed part as it was typed.
  bool completion_keeps_typed_case = false;
};

// Reads the initialize parameters: false, with `*err`, when they are not an
// object or their capabilities are not one.
bool ReadClientDialect(const QJsonValue& params, ClientDialect* dialect, std::string* err);

// The initialize answer's `capabilities`.
QJsonObject ServerCapabilities(const ClientDialect& dialect);

}  // namespace qvx
