/*
 * Turns an editor's JSON-RPC calls into lookups over the open documents and the keyword list, and
 * the results back into LSP JSON. The constructors bind the handlers by method name; Initialize
 * then fills dialect_, which settles position encoding, markup and the shape of completion answers
 * for later requests. The didOpen, didChange and didClose handlers keep documents_ current, and
 * the request handlers look a document up there and pass it with index_ to a feature function. The
 * keyword list is given ready made or loaded in the OnInitialized callback, and ReplaceKeywords
 * swaps it later, emptying the item cache that points into it.
 */
#include "cli/lsp/language_server.h"

#include <algorithm>
#include <utility>

#include "cli/lsp/client_capabilities.h"
#include "cli/lsp/completion.h"
#include "cli/lsp/definition.h"
#include "cli/lsp/document_sync.h"
#include "cli/lsp/hover.h"
#include "cli/lsp/json_params.h"
#include "cli/lsp/semantic_tokens.h"

namespace qvx {

namespace {

// LSP item kinds.
constexpr int kKindFunction = 3;
constexpr int kKindKeyword = 14;

// A completion answer holds at most this many items and says when there are
// more; typing on narrows the list.
constexpr std::size_t kMaxCompletionItems = 1000;
// Completion items made are kept for reuse, up to this many.
constexpr std::size_t kMaxCachedItems = 20000;

// The length is passed along, so the view needs no terminating zero; the QString holds its own
// copy of the text.
QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

RpcError BadParams(const std::string& err) {
  return RpcError{kInvalidParams, QString::fromStdString(err)};
}

}  // namespace

LanguageServer::LanguageServer(KeywordIndex index, KeywordReport report, std::string version,
                               JsonRpc::Send send)
    : rpc_(std::move(send)),
      index_(std::move(index)),
      first_report_(std::move(report)),
      version_(std::move(version)) {
  Bind();
}

// Until load_ has run, index_ is the default one: empty and marked sorted, so HasIdleWork is false
// and lookups find no keyword.
LanguageServer::LanguageServer(KeywordLoader load, std::string version, JsonRpc::Send send)
    : rpc_(std::move(send)), load_(std::move(load)), version_(std::move(version)) {
  Bind();
}

// The bound lambdas keep `this`, so the server must stay at the same address for as long as rpc_
// can call them.
void LanguageServer::Bind() {
  const auto request = [this](const char* method,
                              RpcResult (LanguageServer::*handler)(const QJsonValue&)) {
    rpc_.BindRequest(
        method, [this, handler](const QJsonValue& params) { return (this->*handler)(params); });
  };
  const auto notification = [this](const char* method,
                                   void (LanguageServer::*handler)(const QJsonValue&)) {
    rpc_.BindNotification(method,
                          [this, handler](const QJsonValue& params) { (this->*handler)(params); });
  };
  request("initialize", &LanguageServer::Initialize);
  request("textDocument/completion", &LanguageServer::Completion);
  request("completionItem/resolve", &LanguageServer::ResolveCompletion);
  request("textDocument/hover", &LanguageServer::Hover);
  request("textDocument/definition", &LanguageServer::Definition);
  request("textDocument/semanticTokens/full", &LanguageServer::SemanticTokensFull);
  request("textDocument/semanticTokens/range", &LanguageServer::SemanticTokensRange);
  notification("textDocument/didOpen", &LanguageServer::DidOpen);
  notification("textDocument/didChange", &LanguageServer::DidChange);
  notification("textDocument/didClose", &LanguageServer::DidClose);
  rpc_.OnInitialized([this] {
    // The loader fills first_report_, so it has to run before ShowReport. Setting load_ to nullptr
    // frees what it captured and turns keywords_loaded() true; a server built with a ready list
    // skips this and shows the report it was given.
    if (load_) {
      index_ = load_(&first_report_);
      load_ = nullptr;
    }
    ShowReport(first_report_);
  });
}

void LanguageServer::ReportBadInput(const std::string& problem) {
  rpc_.Log(MessageType::kError, QString::fromStdString(problem));
}

RpcResult LanguageServer::Initialize(const QJsonValue& params) {
  std::string err;
  if (!ReadClientDialect(params, &dialect_, &err)) return BadParams(err);
  return QJsonObject{
      {"capabilities", ServerCapabilities(dialect_)},
      {"serverInfo",
       QJsonObject{{"name", "qvxkeywords-cli"}, {"version", QString::fromStdString(version_)}}},
  };
}

const TextDocument* LanguageServer::DocumentOf(const QString& uri) const {
  return documents_.Find(uri.toStdString());
}

// The format given to KeywordFacts and the flag given to MarkupJson come from the same choice and
// must agree, or the client would be told the wrong markup kind for the text.
QJsonObject LanguageServer::Documentation(const IndexedKeyword& keyword) const {
  const TextFormat format =
      dialect_.completion_markdown ? TextFormat::kMarkdown : TextFormat::kPlainText;
  return MarkupJson(format == TextFormat::kMarkdown,
                    KeywordFacts(keyword, index_.version(), format));
}

// The cache is keyed by the keyword's address inside index_. Sorting leaves those addresses alone,
// since it fills other vectors, but replacing index_ does not, so the cache must be emptied with
// it. Use or copy the returned reference before the next call, which may clear the whole cache
// when it is full.
const QJsonObject& LanguageServer::CompletionItem(const IndexedKeyword& keyword) {
  // Items are made once for each keyword offered, as a keyword's facts stay
  // the same until the list is read again; only the range differs.
  if (item_cache_.size() >= kMaxCachedItems) item_cache_.clear();
  auto [it, added] = item_cache_.try_emplace(&keyword);
  if (added) {
    const QString text = Q(keyword.text);
    QJsonObject& item = it->second;
    item = QJsonObject{
        {"label", text},
        {"kind", keyword.kind == KeywordKind::kFunction ? kKindFunction : kKindKeyword},
        {"detail", QString::fromLatin1(KindName(keyword.kind))},
    };
    // When the client can fetch documentation later, it is left out here and ResolveCompletion
    // adds it for the one item asked about, which keeps long lists small.
    if (!dialect_.documentation_on_resolve) {
      item.insert(QLatin1StringView("documentation"), Documentation(keyword));
    }
    // A client that filters by the text it inserts takes the range's start
    // as the typed word's only from items without a filterText.
    if (!dialect_.shared_edit_range && !dialect_.completion_keeps_typed_case) {
      item.insert(QLatin1StringView("filterText"), text);
    }
  }
  return it->second;
}

RpcResult LanguageServer::Completion(const QJsonValue& params) {
  DocumentPosition at;
  std::string err;
  if (!ReadDocumentPosition(params, &at, &err)) return BadParams(err);
  const TextDocument* document = DocumentOf(at.uri);
  const std::optional<CompletionAnswer> answer =
      document == nullptr
          ? std::nullopt
          : CompleteAt(index_, *document, at.position, dialect_.encoding, kMaxCompletionItems);
  // A document that is not open, or a position with nothing to complete, gets an empty list marked
  // complete, not an error.
  if (!answer) return QJsonObject{{"isIncomplete", false}, {"items", QJsonArray{}}};
  const QJsonObject range = LineRangeJson(answer->line, answer->start, answer->end);
  QJsonArray items;
  // The index becomes sortText, padded to four digits because clients compare it as text: 7 gives
  // "0007" and 12 gives "0012", while a bare "12" would sort ahead of "7". Four digits are enough
  // for the limit of 1000 items passed to CompleteAt.
  for (std::size_t i = 0; i < answer->keywords.size(); ++i) {
    // This has to be a copy: sortText, the range and the text in the typed case belong to this
    // answer alone and must not get into the cached item.
    QJsonObject item = CompletionItem(*answer->keywords[i]);
    // The answer's own order, which puts the spelling typed first.
    item.insert(QLatin1StringView("sortText"), QStringLiteral("%1").arg(i, 4, 10, QChar(u'0')));
    // With a shared range, each item's text is its label, which the range
    // takes, unless the client keeps the typed case.
    QJsonValue text = item.value(QLatin1StringView("label"));
    if (dialect_.completion_keeps_typed_case) {
      const std::u16string word = WordAsTyped(answer->typed, answer->keywords[i]->text);
      if (word != answer->keywords[i]->text) {
        text = Q(word);
        if (dialect_.shared_edit_range) item.insert(QLatin1StringView("textEditText"), text);
      }
    }
    if (!dialect_.shared_edit_range) {
      item.insert(QLatin1StringView("textEdit"), QJsonObject{{"range", range}, {"newText", text}});
    }
    items.append(item);
  }
  // The range is sent once for the whole list, in place of a textEdit in each item.
  if (dialect_.shared_edit_range) {
    return QJsonObject{{"isIncomplete", answer->more},
                       {"itemDefaults", QJsonObject{{"editRange", range}}},
                       {"items", items}};
  }
  return QJsonObject{{"isIncomplete", answer->more}, {"items", items}};
}

// Relies on CompletionItem using the keyword's exact text as the label. Find prefers the exact
// spelling, so keywords that differ only in case still resolve to the right one. Documentation the
// item already carries is kept.
RpcResult LanguageServer::ResolveCompletion(const QJsonValue& params) {
  ParamReader reader;
  QJsonObject item = reader.Object(params, "params");
  const QString label = reader.String(item["label"], "label");
  std::string err;
  if (!reader.Done(&err)) return BadParams(err);
  // The label is the keyword; an item of an older list whose keyword has
  // gone since comes back as it was.
  const IndexedKeyword* keyword = index_.Find(label.toStdU16String());
  if (keyword != nullptr && !item.contains("documentation")) {
    item.insert(QLatin1StringView("documentation"), Documentation(*keyword));
  }
  return item;
}

RpcResult LanguageServer::Hover(const QJsonValue& params) {
  DocumentPosition at;
  std::string err;
  if (!ReadDocumentPosition(params, &at, &err)) return BadParams(err);
  const TextDocument* document = DocumentOf(at.uri);
  if (document == nullptr) return QJsonValue::Null;
  const std::optional<KeywordAtPosition> found =
      KeywordAt(index_, *document, at.position, dialect_.encoding);
  if (!found) return QJsonValue::Null;
  const TextFormat format =
      dialect_.hover_markdown ? TextFormat::kMarkdown : TextFormat::kPlainText;
  return QJsonObject{
      {"contents", MarkupJson(format == TextFormat::kMarkdown,
                              KeywordHover(*found->keyword, index_, sources_, format))},
      {"range", LineRangeJson(found->line, found->start, found->end)},
  };
}

RpcResult LanguageServer::Definition(const QJsonValue& params) {
  DocumentPosition at;
  std::string err;
  if (!ReadDocumentPosition(params, &at, &err)) return BadParams(err);
  QJsonArray locations;
  if (const TextDocument* document = DocumentOf(at.uri)) {
    for (const SourceLocation& location :
         DefinitionsAt(index_, sources_, *document, at.position, dialect_.encoding)) {
      locations.append(QJsonObject{
          {"uri", FileUri(location.path)},
          {"range", LineRangeJson(location.line, location.start, location.end)},
      });
    }
  }
  // No open document and no definition found both end here, as the null that LSP allows for
  // "nothing".
  if (locations.isEmpty()) return QJsonValue::Null;
  return locations;
}

RpcResult LanguageServer::SemanticTokensFull(const QJsonValue& params) {
  ParamReader reader;
  const QString uri = reader.DocumentUri(params);
  std::string err;
  if (!reader.Done(&err)) return BadParams(err);
  return TokensJson(DocumentOf(uri), 0, SIZE_MAX);
}

RpcResult LanguageServer::SemanticTokensRange(const QJsonValue& params) {
  ParamReader reader;
  const QString uri = reader.DocumentUri(params);
  const QJsonObject range = reader.Object(params.toObject()["range"], "range");
  const TextPosition start = reader.Position(range["start"], "range.start");
  const TextPosition end = reader.Position(range["end"], "range.end");
  std::string err;
  if (!reader.Done(&err)) return BadParams(err);
  // Whole lines: the range's first to its last.
  return TokensJson(DocumentOf(uri), std::min(start.line, end.line),
                    std::size_t{std::max(start.line, end.line)} + 1);
}

QJsonObject LanguageServer::TokensJson(const TextDocument* document, std::size_t first_line,
                                       std::size_t end_line) const {
  QJsonArray data;
  if (document != nullptr) {
    for (std::uint32_t number :
         SemanticTokens(index_, *document, dialect_.encoding, first_line, end_line)) {
      // QJsonValue has no constructor for an unsigned 32-bit number, so the call would be
      // ambiguous without the cast; qint64 holds its full range.
      data.append(static_cast<qint64>(number));
    }
  }
  return QJsonObject{{"data", data}};
}

void LanguageServer::DidOpen(const QJsonValue& params) {
  std::string err;
  if (!ApplyDidOpen(params, &documents_, &err)) LogPassedOver("textDocument/didOpen", err);
}

void LanguageServer::DidChange(const QJsonValue& params) {
  std::string err;
  // The encoding must be the one the request handlers use, as it decides how the client's column
  // numbers are counted. A notification has no reply, so a failure can only be logged.
  if (!ApplyDidChange(params, dialect_.encoding, &documents_, &err)) {
    LogPassedOver("textDocument/didChange", err);
  }
}

void LanguageServer::DidClose(const QJsonValue& params) {
  std::string err;
  if (!ApplyDidClose(params, &documents_, &err)) LogPassedOver("textDocument/didClose", err);
}

void LanguageServer::LogPassedOver(const char* method, const std::string& err) {
  rpc_.Log(MessageType::kError,
           QString::fromStdString(std::string(method) + " passed over: " + err));
}

void LanguageServer::ShowReport(const KeywordReport& report) {
  // When no source could be read, one message naming the folder takes the place of the single
  // warnings, and it is shown to the user as well as logged.
  if (!report.none_read) {
    for (const std::string& warning : report.warnings) {
      rpc_.Log(MessageType::kWarning, QString::fromStdString(warning));
    }
  } else {
    const QString text = QStringLiteral("no source found below '%1': no keywords to offer")
                             .arg(QString::fromStdString(report.folder));
    rpc_.Show(MessageType::kWarning, text);
    rpc_.Log(MessageType::kWarning, text);
  }
}

void LanguageServer::ReplaceKeywords(KeywordIndex index, const KeywordReport& report) {
  // The cached items are keyed by pointers into the old list, so they go before it is replaced; a
  // new keyword at a reused address could otherwise be given an old item.
  item_cache_.clear();
  sources_.Forget();
  index_ = std::move(index);
  // Before initialization is through, the new list is already in place but its report only takes
  // the place of the stored one, for the OnInitialized callback to show. After a shutdown request
  // the list is swapped silently.
  if (!rpc_.initialized()) {
    first_report_ = report;
    return;
  }
  if (rpc_.shutdown_requested()) return;
  // Asking for size() sorts the new list, so no idle work is left after this. The version text
  // goes in last, so a "%1" inside it is not taken for a placeholder.
  rpc_.Log(MessageType::kInfo,
           QStringLiteral("the sources changed: keyword list read again, %1 keywords, %2")
               .arg(index_.size())
               .arg(index_.version().empty() ? QStringLiteral("no version text")
                                             : "version " + Q(index_.version())));
  ShowReport(report);
}

}  // namespace qvx
