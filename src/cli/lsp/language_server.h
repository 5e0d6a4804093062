// The language server's answers: JSON-RPC 2.0 messages in, messages out,
// over the keyword index. No input or output of its own: the caller frames
// the bytes (message_framing.h) and writes what `send` is given.
#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "cli/lsp/message_framing.h"
#include "cli/lsp/text_document.h"
#include "editors/keyword_index.h"

namespace qvx {

// What the server has to say about where its keywords come from.
struct KeywordReport {
  std::vector<std::string> warnings;  // each a line: a source that could not be read
  bool none_read = false;             // not one source could be read
  std::string folder;                 // where the sources were looked for
};

class LanguageServer {
 public:
  // `send` takes each outgoing message: one JSON text in UTF-8.
  using Send = std::function<void(std::string_view json)>;

  LanguageServer(KeywordIndex index, KeywordReport report, std::string version, Send send);

  // Handles the frames read in one go, in order. A request that a later
  // $/cancelRequest among them names is answered as cancelled.
  void Handle(const std::vector<Frame>& frames);

  // A new keyword list after the sources changed on disk; the next answer
  // uses it, and the editor's log says so.
  void ReplaceKeywords(KeywordIndex index, const KeywordReport& report);

  // Set by `exit`: 0 after `shutdown`, 1 without.
  std::optional<int> exit_status() const { return exit_status_; }
  bool shutdown_requested() const { return shutdown_; }

 private:
  struct Error {
    int code;
    QString message;
  };
  using Result = std::variant<QJsonValue, Error>;
  // The line a request's position stands on, and the position's offset in it.
  struct Place {
    std::uint32_t line_number;
    std::u16string_view line;
    std::size_t column;
  };

  void HandleMessage(const QJsonObject& message, const std::vector<QJsonValue>& cancelled);
  Result Request(const QString& method, const QJsonValue& params);
  void Notification(const QString& method, const QJsonValue& params);

  Result Initialize(const QJsonValue& params);
  Result Completion(const QJsonValue& params);
  Result ResolveCompletion(const QJsonValue& params);
  Result Hover(const QJsonValue& params);
  Result SemanticTokens(const QJsonValue& params);
  void DidOpen(const QJsonValue& params);
  void DidChange(const QJsonValue& params);
  void DidClose(const QJsonValue& params);

  // Reads a request's textDocument and position: false, with `error`, when
  // they are malformed; `place` unset when the document is not open or has no
  // such line.
  bool ReadPlace(const QJsonValue& params, std::optional<Place>& place, Error& error) const;
  void Reply(const QJsonValue& id, const Result& result);
  void Write(const QJsonObject& message);
  // A window/logMessage or window/showMessage notification.
  void Notify(const char* method, int type, const QString& text);
  void Log(int type, const QString& text);
  void ShowReport(const KeywordReport& report);
  QString Facts(const IndexedKeyword& keyword) const;
  const QJsonObject& CompletionItem(const IndexedKeyword& keyword);

  KeywordIndex index_;
  KeywordReport first_report_;
  std::string version_;
  Send send_;
  std::map<QString, TextDocument> documents_;
  std::unordered_map<const IndexedKeyword*, QJsonObject> item_cache_;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  // What the client announced it takes: one range for the whole completion
  // list, and each item's documentation asked for when shown.
  bool shared_edit_range_ = false;
  bool documentation_on_resolve_ = false;
  bool initialized_ = false;
  bool shutdown_ = false;
  std::optional<int> exit_status_;
};

}  // namespace qvx
