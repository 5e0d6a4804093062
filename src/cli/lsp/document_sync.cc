/*
 * Applies the editor's open, change and close notifications to the document store. Each function
 * reads its parameters through a ParamReader and asks Done once the reads are over, so bad
 * parameters fail before the store is touched. Changes also need a document that is already open.
 */
#include "cli/lsp/document_sync.h"

#include <vector>

#include "cli/lsp/json_params.h"

namespace qvx {

// Opening a URI that is already open replaces its text.
bool ApplyDidOpen(const QJsonValue& params, DocumentStore* documents, std::string* err) {
  ParamReader reader;
  const QJsonObject document =
      reader.Object(reader.Object(params, "params")["textDocument"], "textDocument");
  const QString uri = reader.String(document["uri"], "textDocument.uri");
  const QString text = reader.String(document["text"], "textDocument.text");
  if (!reader.Done(err)) return false;
  // Any language id is served: the editor starts this server for its
  // qvxbasic documents only.
  documents->Open(uri.toStdString(), text.toStdU16String());
  return true;
}

bool ApplyDidChange(const QJsonValue& params, PositionEncoding encoding, DocumentStore* documents,
                    std::string* err) {
  ParamReader reader;
  const QString uri = reader.DocumentUri(params);
  const QJsonArray changes = reader.Array(params.toObject()["contentChanges"], "contentChanges");
  if (!reader.Done(err)) return false;
  TextDocument* document = documents->Find(uri.toStdString());
  if (document == nullptr) {
    if (err != nullptr) *err = "the document is not open: " + uri.toStdString();
    return false;
  }
  struct Change {
    bool whole;
    TextPosition from, to;
    std::u16string text;
  };
  // All changes are read before the first is applied, so a malformed third change does not leave
  // the first two in the document.
  std::vector<Change> checked;
  for (const QJsonValue& value : changes) {
    const QJsonObject change = reader.Object(value, "a content change");
    Change c{!change.contains("range"),
             {},
             {},
             reader.String(change["text"], "change.text").toStdU16String()};
    // A change without a range carries the whole new text, and its positions stay unused.
    if (!c.whole) {
      const QJsonObject range = reader.Object(change["range"], "change.range");
      c.from = reader.Position(range["start"], "range.start");
      c.to = reader.Position(range["end"], "range.end");
    }
    checked.push_back(std::move(c));
  }
  if (!reader.Done(err)) return false;
  // Order matters, as each range refers to the text the change before it left: on "abc", deleting
  // columns 0 to 1 twice leaves "c".
  for (Change& change : checked) {
    if (change.whole) {
      document->SetText(std::move(change.text));
    } else {
      document->Replace(change.from, change.to, encoding, change.text);
    }
  }
  return true;
}

bool ApplyDidClose(const QJsonValue& params, DocumentStore* documents, std::string* err) {
  ParamReader reader;
  const QString uri = reader.DocumentUri(params);
  if (!reader.Done(err)) return false;
  // Closing a document that is not open does nothing and still succeeds.
  documents->Close(uri.toStdString());
  return true;
}

}  // namespace qvx
