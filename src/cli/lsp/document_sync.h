// The document notifications (didOpen, didChange, didClose) applied to the
// open documents. Each checks all of its parameters before it changes
// anything, so a malformed one leaves the documents as they were.
#pragma once

#include <QJsonValue>
#include <string>

#include "cli/lsp/document_store.h"

namespace qvx {

bool ApplyDidOpen(const QJsonValue& params, DocumentStore* documents, std::string* err);
// The changes apply one after the other, positions in `encoding`.
bool ApplyDidChange(const QJsonValue& params, PositionEncoding encoding, DocumentStore* documents,
                    std::string* err);
bool ApplyDidClose(const QJsonValue& params, DocumentStore* documents, std::string* err);

}  // namespace qvx
