// The language server's methods: the JSON-RPC table (json_rpc.h) bound to
// the features (completion, hover, definition, semantic tokens) over the open documents
// and the keyword index. Parameters are read and answers written here; the
// features compute plain values.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cli/lsp/client_capabilities.h"
#include "cli/lsp/document_store.h"
#include "cli/lsp/json_rpc.h"
#include "cli/lsp/keyword_index.h"
#include "cli/lsp/source_files.h"

namespace qvx {

// What the server has to say about where its keywords come from.
struct KeywordReport {
  std::vector<std::string> warnings;  // each a line: a source that could not be read
  bool none_read = false;             // not one source could be read
  std::string folder;                 // where the sources were looked for
};

class LanguageServer {
 public:
  // Reads the keyword list, saying in `*report` what came of it.
  using KeywordLoader = std::function<KeywordIndex(KeywordReport* report)>;

  LanguageServer(KeywordIndex index, KeywordReport report, std::string version, JsonRpc::Send send);
  // A server that reads its keyword list with `load` right after it has
  // answered initialize.
  LanguageServer(KeywordLoader load, std::string version, JsonRpc::Send send);

  // Handles the message bodies read in one go, in order (JsonRpc::Handle).
  void Handle(const std::vector<std::string>& bodies) { rpc_.Handle(bodies); }
  // Logs input that the transport could not read as a message.
  void ReportBadInput(const std::string& problem);

  // A new keyword list after the sources changed on disk; the next answer
  // uses it, and the editor's log says so.
  void ReplaceKeywords(KeywordIndex index, const KeywordReport& report);

  // Work left for when no input waits: sorting the keyword list, which the
  // first completion answer does without.
  bool HasIdleWork() const { return !index_.sorted(); }
  void DoIdleWork() { index_.Sort(); }

  std::optional<int> exit_status() const { return rpc_.exit_status(); }
  bool keywords_loaded() const { return !load_; }
  bool shutdown_requested() const { return rpc_.shutdown_requested(); }

 private:
  void Bind();
  RpcResult Initialize(const QJsonValue& params);
  RpcResult Completion(const QJsonValue& params);
  RpcResult ResolveCompletion(const QJsonValue& params);
  RpcResult Hover(const QJsonValue& params);
  RpcResult Definition(const QJsonValue& params);
  RpcResult SemanticTokensFull(const QJsonValue& params);
  RpcResult SemanticTokensRange(const QJsonValue& params);
  // The tokens of lines [first_line, end_line) of `document` (none when it
  // is not open) as the answer's object.
  QJsonObject TokensJson(const TextDocument* document, std::size_t first_line,
                         std::size_t end_line) const;
  void DidOpen(const QJsonValue& params);
  void DidChange(const QJsonValue& params);
  void DidClose(const QJsonValue& params);

  void LogPassedOver(const char* method, const std::string& err);
  // The open document a request names, or nullptr.
  const TextDocument* DocumentOf(const QString& uri) const;
  void ShowReport(const KeywordReport& report);
  QJsonObject Documentation(const IndexedKeyword& keyword) const;
  const QJsonObject& CompletionItem(const IndexedKeyword& keyword);

  JsonRpc rpc_;
  KeywordLoader load_;  // until the list is read
  KeywordIndex index_;
  KeywordReport first_report_;
  std::string version_;
  DocumentStore documents_;
  SourceFiles sources_;
  std::unordered_map<const IndexedKeyword*, QJsonObject> item_cache_;
  ClientDialect dialect_;
};

}  // namespace qvx
