#include "cli/lsp/language_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <utility>

#include "base/native_path.h"

namespace qvx {

namespace {

// JSON-RPC and LSP error codes.
constexpr int kParseError = -32700;
constexpr int kInvalidRequest = -32600;
constexpr int kMethodNotFound = -32601;
constexpr int kInvalidParams = -32602;
constexpr int kServerNotInitialized = -32002;
constexpr int kRequestCancelled = -32800;

// window/logMessage and window/showMessage types.
constexpr int kLogError = 1;
constexpr int kLogWarning = 2;
constexpr int kLogInfo = 3;

// LSP item kinds.
constexpr int kKindFunction = 3;
constexpr int kKindKeyword = 14;

// A completion answer holds at most this many items and says when there are
// more; typing on narrows the list.
constexpr std::size_t kMaxCompletionItems = 1000;
// Completion items made are kept for reuse, up to this many.
constexpr std::size_t kMaxCachedItems = 20000;

QString Q(std::u16string_view text) {
  return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

std::u16string U(const QString& text) { return text.toStdU16String(); }

// Checks the shape of parameters; the first thing wrong is kept.
class Checker {
 public:
  QJsonObject Object(const QJsonValue& value, const char* what) {
    if (!value.isObject()) Fail(what, "an object");
    return value.toObject();
  }
  QString String(const QJsonValue& value, const char* what) {
    if (!value.isString()) Fail(what, "a string");
    return value.toString();
  }
  QJsonArray Array(const QJsonValue& value, const char* what) {
    if (!value.isArray()) Fail(what, "an array");
    return value.toArray();
  }
  std::uint32_t Unsigned(const QJsonValue& value, const char* what) {
    const double number = value.toDouble(-1);
    if (!value.isDouble() || number < 0 || number > 2147483647.0 || std::floor(number) != number) {
      Fail(what, "a whole number from 0 to 2147483647");
      return 0;
    }
    return static_cast<std::uint32_t>(number);
  }
  TextPosition Position(const QJsonValue& value, const char* what) {
    const QJsonObject position = Object(value, what);
    return {Unsigned(position["line"], "position.line"),
            Unsigned(position["character"], "position.character")};
  }

  bool ok() const { return error_.isEmpty(); }
  const QString& error() const { return error_; }

 private:
  void Fail(const char* what, const char* kind) {
    if (error_.isEmpty()) error_ = QStringLiteral("%1 must be %2").arg(what, kind);
  }
  QString error_;
};

// `text` as a Markdown code span: a run of backticks longer than any inside.
QString CodeSpan(const QString& text) {
  qsizetype longest = 0;
  qsizetype run = 0;
  for (QChar c : text) {
    run = c == u'`' ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  const QString fence(longest + 1, u'`');
  const bool pad = text.startsWith(u'`') || text.endsWith(u'`') || text.startsWith(u' ');
  return fence + (pad ? " " : "") + text + (pad ? " " : "") + fence;
}

QJsonObject PositionJson(std::uint32_t line, std::uint32_t character) {
  return {{"line", static_cast<qint64>(line)}, {"character", static_cast<qint64>(character)}};
}

bool ValidId(const QJsonValue& id) { return id.isString() || id.isDouble(); }

}  // namespace

LanguageServer::LanguageServer(KeywordIndex index, KeywordReport report, std::string version,
                               Send send)
    : index_(std::move(index)),
      first_report_(std::move(report)),
      version_(std::move(version)),
      send_(std::move(send)) {}

void LanguageServer::Handle(const std::vector<Frame>& frames) {
  struct Parsed {
    QJsonObject message;
    bool ok = false;
  };
  std::vector<Parsed> parsed(frames.size());
  std::vector<QJsonValue> cancelled;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (frames[i].kind != Frame::kMessage) continue;
    const QByteArray body = QByteArray::fromRawData(frames[i].text.data(),
                                                    static_cast<qsizetype>(frames[i].text.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(body));
    if (utf8.hasError()) continue;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject()) continue;
    parsed[i] = {document.object(), true};
    const QJsonObject& message = parsed[i].message;
    if (message["method"] == QStringLiteral("$/cancelRequest") && message["params"].isObject()) {
      cancelled.push_back(message["params"].toObject()["id"]);
    }
  }
  for (std::size_t i = 0; i < frames.size() && !exit_status_; ++i) {
    if (frames[i].kind == Frame::kProblem) {
      Log(kLogError, QString::fromStdString(frames[i].text));
      continue;
    }
    if (parsed[i].ok) {
      HandleMessage(parsed[i].message, cancelled);
      continue;
    }
    // Say what is wrong with a body that did not parse.
    const QByteArray body = QByteArray::fromRawData(frames[i].text.data(),
                                                    static_cast<qsizetype>(frames[i].text.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    (void)QString(utf8.decode(body));
    if (utf8.hasError()) {
      Reply(QJsonValue::Null, Error{kParseError, "the message is not UTF-8"});
      continue;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    // Qt reads only an object or an array as a whole document; a lone value
    // is JSON too, and no request.
    const bool lone_value =
        document.isNull() && QJsonDocument::fromJson("[" + body + "]").array().size() == 1;
    if (document.isNull() && !lone_value) {
      Reply(QJsonValue::Null,
            Error{kParseError, QStringLiteral("the message is not JSON: %1 at byte %2")
                                   .arg(error.errorString())
                                   .arg(error.offset)});
    } else {
      Reply(QJsonValue::Null, Error{kInvalidRequest, "a message must be one JSON object"});
    }
  }
}

void LanguageServer::HandleMessage(const QJsonObject& message,
                                   const std::vector<QJsonValue>& cancelled) {
  const bool has_id = message.contains("id");
  const QJsonValue id = message["id"];
  if (has_id && !ValidId(id)) {
    Reply(QJsonValue::Null, Error{kInvalidRequest, "an id must be a number or a string"});
    return;
  }
  if (message["jsonrpc"] != QStringLiteral("2.0")) {
    if (has_id) {
      Reply(id, Error{kInvalidRequest, "\"jsonrpc\" must be \"2.0\""});
    } else {
      Log(kLogError, "a message without \"jsonrpc\": \"2.0\" was passed over");
    }
    return;
  }
  if (!message.contains("method")) {
    // An answer to a request of ours: the server sends none.
    if (message.contains("result") || message.contains("error")) return;
    Reply(has_id ? id : QJsonValue::Null, Error{kInvalidRequest, "a message without a method"});
    return;
  }
  if (!message["method"].isString()) {
    Reply(has_id ? id : QJsonValue::Null, Error{kInvalidRequest, "\"method\" must be a string"});
    return;
  }
  const QString method = message["method"].toString();
  const QJsonValue params = message["params"];
  if (!has_id) {
    Notification(method, params);
    return;
  }
  if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) {
    Reply(id, Error{kRequestCancelled, "cancelled"});
    return;
  }
  if (!initialized_ && method != QStringLiteral("initialize")) {
    Reply(id, Error{kServerNotInitialized, "initialize comes first"});
    return;
  }
  if (shutdown_) {
    Reply(id, Error{kInvalidRequest, "the server is shutting down"});
    return;
  }
  Reply(id, Request(method, params));
  if (method == QStringLiteral("initialize") && initialized_) ShowReport(first_report_);
}

LanguageServer::Result LanguageServer::Request(const QString& method, const QJsonValue& params) {
  if (method == QStringLiteral("initialize")) return Initialize(params);
  if (method == QStringLiteral("shutdown")) {
    shutdown_ = true;
    return QJsonValue::Null;
  }
  if (method == QStringLiteral("textDocument/completion")) return Completion(params);
  if (method == QStringLiteral("completionItem/resolve")) return ResolveCompletion(params);
  if (method == QStringLiteral("textDocument/hover")) return Hover(params);
  if (method == QStringLiteral("textDocument/semanticTokens/full")) return SemanticTokens(params);
  return Error{kMethodNotFound, QStringLiteral("no method '%1'").arg(method)};
}

void LanguageServer::Notification(const QString& method, const QJsonValue& params) {
  if (method == QStringLiteral("exit")) {
    exit_status_ = shutdown_ ? 0 : 1;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == QStringLiteral("textDocument/didOpen")) {
    DidOpen(params);
  } else if (method == QStringLiteral("textDocument/didChange")) {
    DidChange(params);
  } else if (method == QStringLiteral("textDocument/didClose")) {
    DidClose(params);
  }
  // Every other notification ($/cancelRequest included, handled on arrival)
  // is passed over.
}

LanguageServer::Result LanguageServer::Initialize(const QJsonValue& params) {
  if (initialized_) return Error{kInvalidRequest, "initialize came twice"};
  Checker check;
  const QJsonObject object = check.Object(params, "params");
  if (object.contains("capabilities")) check.Object(object["capabilities"], "capabilities");
  if (!check.ok()) return Error{kInvalidParams, check.error()};
  const QJsonArray offered =
      object["capabilities"].toObject()["general"].toObject()["positionEncodings"].toArray();
  encoding_ = offered.contains(QStringLiteral("utf-8")) ? PositionEncoding::kUtf8
                                                        : PositionEncoding::kUtf16;
  // Long completion lists cost the most in JSON: a client that can take the
  // range once for the list and fetch documentation as an item is shown gets
  // lean items; any other gets every item whole.
  const QJsonObject completion =
      object["capabilities"].toObject()["textDocument"].toObject()["completion"].toObject();
  shared_edit_range_ = completion["completionList"].toObject()["itemDefaults"].toArray().contains(
      QStringLiteral("editRange"));
  documentation_on_resolve_ = completion["completionItem"]
                                  .toObject()["resolveSupport"]
                                  .toObject()["properties"]
                                  .toArray()
                                  .contains(QStringLiteral("documentation"));
  initialized_ = true;
  const QJsonObject capabilities{
      {"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", QJsonObject{{"openClose", true}, {"change", 2}}},
      {"completionProvider",
       QJsonObject{{"triggerCharacters", QJsonArray{"$", "."}}, {"resolveProvider", true}}},
      {"hoverProvider", true},
      {"semanticTokensProvider",
       QJsonObject{{"legend", QJsonObject{{"tokenTypes", QJsonArray{"keyword", "function"}},
                                          {"tokenModifiers", QJsonArray{}}}},
                   {"full", true}}},
  };
  return QJsonObject{
      {"capabilities", capabilities},
      {"serverInfo",
       QJsonObject{{"name", "qvxkeywords-cli"}, {"version", QString::fromStdString(version_)}}},
  };
}

void LanguageServer::DidOpen(const QJsonValue& params) {
  Checker check;
  const QJsonObject document =
      check.Object(check.Object(params, "params")["textDocument"], "textDocument");
  const QString uri = check.String(document["uri"], "textDocument.uri");
  const QString text = check.String(document["text"], "textDocument.text");
  if (!check.ok()) {
    Log(kLogError, "textDocument/didOpen passed over: " + check.error());
    return;
  }
  // Any language id is served: the editor starts this server for its
  // qvxbasic documents only.
  documents_.insert_or_assign(uri, TextDocument(U(text)));
}

void LanguageServer::DidChange(const QJsonValue& params) {
  Checker check;
  const QJsonObject object = check.Object(params, "params");
  const QString uri =
      check.String(check.Object(object["textDocument"], "textDocument")["uri"], "textDocument.uri");
  const QJsonArray changes = check.Array(object["contentChanges"], "contentChanges");
  if (!check.ok()) {
    Log(kLogError, "textDocument/didChange passed over: " + check.error());
    return;
  }
  const auto found = documents_.find(uri);
  if (found == documents_.end()) {
    Log(kLogError, "textDocument/didChange for a document that is not open: " + uri);
    return;
  }
  // The changes apply one after the other; all are checked first, so a bad
  // one leaves the document as it was.
  struct Change {
    bool whole;
    TextPosition from, to;
    QString text;
  };
  std::vector<Change> checked;
  for (const QJsonValue& value : changes) {
    const QJsonObject change = check.Object(value, "a content change");
    Change c{!change.contains("range"), {}, {}, check.String(change["text"], "change.text")};
    if (!c.whole) {
      const QJsonObject range = check.Object(change["range"], "change.range");
      c.from = check.Position(range["start"], "range.start");
      c.to = check.Position(range["end"], "range.end");
    }
    checked.push_back(std::move(c));
  }
  if (!check.ok()) {
    Log(kLogError, "textDocument/didChange passed over: " + check.error());
    return;
  }
  for (const Change& change : checked) {
    if (change.whole) {
      found->second.SetText(U(change.text));
    } else {
      found->second.Replace(change.from, change.to, encoding_, U(change.text));
    }
  }
}

void LanguageServer::DidClose(const QJsonValue& params) {
  Checker check;
  const QString uri = check.String(
      check.Object(check.Object(params, "params")["textDocument"], "textDocument")["uri"],
      "textDocument.uri");
  if (!check.ok()) {
    Log(kLogError, "textDocument/didClose passed over: " + check.error());
    return;
  }
  documents_.erase(uri);
}

QString LanguageServer::Facts(const IndexedKeyword& keyword) const {
  const QString category = QString::fromLatin1(KindName(keyword.kind));
  const QString version = index_.version().empty()
                              ? QStringLiteral("Interpreter version: not found in the sources")
                              : "Interpreter version: " + CodeSpan(Q(index_.version()));
  return CodeSpan(Q(keyword.text)) + " — " + category + "\n\nDefined in " +
         CodeSpan(QString::fromStdString(NativePath(keyword.file))) +
         QStringLiteral(", line %1.").arg(static_cast<qulonglong>(keyword.line)) + "\n\n" + version;
}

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
    if (!documentation_on_resolve_) {
      item.insert(QLatin1StringView("documentation"),
                  QJsonObject{{"kind", "markdown"}, {"value", Facts(keyword)}});
    }
    if (!shared_edit_range_) item.insert(QLatin1StringView("filterText"), text);
  }
  return it->second;
}

bool LanguageServer::ReadPlace(const QJsonValue& params, std::optional<Place>& place,
                               Error& error) const {
  Checker check;
  const QJsonObject object = check.Object(params, "params");
  const QString uri =
      check.String(check.Object(object["textDocument"], "textDocument")["uri"], "textDocument.uri");
  const TextPosition position = check.Position(object["position"], "position");
  if (!check.ok()) {
    error = Error{kInvalidParams, check.error()};
    return false;
  }
  place.reset();
  const auto found = documents_.find(uri);
  if (found == documents_.end() || position.line >= found->second.line_count()) return true;
  const TextDocument& document = found->second;
  place =
      Place{position.line, document.Line(position.line),
            document.Offset(position, encoding_) - document.Offset({position.line, 0}, encoding_)};
  return true;
}

LanguageServer::Result LanguageServer::Completion(const QJsonValue& params) {
  std::optional<Place> place;
  Error error{};
  if (!ReadPlace(params, place, error)) return error;
  if (!place) return QJsonObject{{"isIncomplete", false}, {"items", QJsonArray{}}};
  const std::u16string_view line = place->line;
  const std::size_t column = place->column;
  // The word under the cursor reaches back over word characters.
  std::size_t start = column;
  while (start > 0 && IsWordCodePoint(CodePointBefore(line, start))) {
    start -= CodePointBefore(line, start) > 0xFFFF ? 2 : 1;
  }
  bool more = false;
  const auto keywords =
      index_.Complete(line.substr(start, column - start), kMaxCompletionItems, &more);
  const QJsonObject range{
      {"start", PositionJson(place->line_number, TextDocument::Column(line, start, encoding_))},
      {"end", PositionJson(place->line_number, TextDocument::Column(line, column, encoding_))},
  };
  QJsonArray items;
  if (shared_edit_range_) {
    // Each item's text is its label, which the shared range takes.
    for (const IndexedKeyword* keyword : keywords) items.append(CompletionItem(*keyword));
    return QJsonObject{{"isIncomplete", more},
                       {"itemDefaults", QJsonObject{{"editRange", range}}},
                       {"items", items}};
  }
  for (const IndexedKeyword* keyword : keywords) {
    QJsonObject item = CompletionItem(*keyword);
    item.insert(QLatin1StringView("textEdit"),
                QJsonObject{{"range", range}, {"newText", item.value(QLatin1StringView("label"))}});
    items.append(item);
  }
  return QJsonObject{{"isIncomplete", more}, {"items", items}};
}

LanguageServer::Result LanguageServer::ResolveCompletion(const QJsonValue& params) {
  Checker check;
  QJsonObject item = check.Object(params, "params");
  const QString label = check.String(item["label"], "label");
  if (!check.ok()) return Error{kInvalidParams, check.error()};
  // The label is the keyword; an item of an older list whose keyword has
  // gone since comes back as it was.
  const IndexedKeyword* keyword = index_.Find(U(label));
  if (keyword != nullptr && !item.contains("documentation")) {
    item.insert(QLatin1StringView("documentation"),
                QJsonObject{{"kind", "markdown"}, {"value", Facts(*keyword)}});
  }
  return item;
}

LanguageServer::Result LanguageServer::Hover(const QJsonValue& params) {
  std::optional<Place> place;
  Error error{};
  if (!ReadPlace(params, place, error)) return error;
  if (!place) return QJsonValue::Null;
  const std::u16string_view line = place->line;
  const std::size_t column = place->column;
  for (const KeywordMatch& match : index_.FindInLine(line)) {
    if (column < match.begin || column >= match.begin + match.length) continue;
    const QJsonObject range{
        {"start",
         PositionJson(place->line_number, TextDocument::Column(line, match.begin, encoding_))},
        {"end", PositionJson(place->line_number,
                             TextDocument::Column(line, match.begin + match.length, encoding_))},
    };
    return QJsonObject{
        {"contents", QJsonObject{{"kind", "markdown"}, {"value", Facts(*match.keyword)}}},
        {"range", range},
    };
  }
  return QJsonValue::Null;
}

LanguageServer::Result LanguageServer::SemanticTokens(const QJsonValue& params) {
  Checker check;
  const QJsonObject object = check.Object(params, "params");
  const QString uri =
      check.String(check.Object(object["textDocument"], "textDocument")["uri"], "textDocument.uri");
  if (!check.ok()) return Error{kInvalidParams, check.error()};
  QJsonArray data;
  const auto found = documents_.find(uri);
  if (found == documents_.end()) return QJsonObject{{"data", data}};
  const TextDocument& document = found->second;
  std::size_t previous_line = 0;
  for (std::size_t n = 0; n < document.line_count(); ++n) {
    const std::u16string_view line = document.Line(n);
    std::uint32_t previous_start = 0;
    // Columns are counted on from the previous token, so a line costs one
    // pass whatever the encoding.
    std::size_t counted_to = 0;
    std::uint32_t counted = 0;
    const auto column = [&](std::size_t offset) {
      counted += TextDocument::Column(line.substr(counted_to), offset - counted_to, encoding_);
      counted_to = offset;
      return counted;
    };
    for (const KeywordMatch& match : index_.FindInLine(line)) {
      const std::uint32_t start = column(match.begin);
      const std::uint32_t end = column(match.begin + match.length);
      const bool same_line = n == previous_line && !data.isEmpty();
      data.append(static_cast<qint64>(n - previous_line));
      data.append(static_cast<qint64>(same_line ? start - previous_start : start));
      data.append(static_cast<qint64>(end - start));
      data.append(match.keyword->kind == KeywordKind::kFunction ? 1 : 0);
      data.append(0);
      previous_line = n;
      previous_start = start;
    }
  }
  return QJsonObject{{"data", data}};
}

void LanguageServer::Reply(const QJsonValue& id, const Result& result) {
  QJsonObject message{{"jsonrpc", "2.0"}, {"id", id}};
  if (const Error* error = std::get_if<Error>(&result)) {
    message["error"] = QJsonObject{{"code", error->code}, {"message", error->message}};
  } else {
    message["result"] = std::get<QJsonValue>(result);
  }
  Write(message);
}

void LanguageServer::Write(const QJsonObject& message) {
  const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
  send_(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
}

void LanguageServer::Notify(const char* method, int type, const QString& text) {
  Write(QJsonObject{
      {"jsonrpc", "2.0"},
      {"method", method},
      {"params", QJsonObject{{"type", type}, {"message", text}}},
  });
}

void LanguageServer::Log(int type, const QString& text) { Notify("window/logMessage", type, text); }

void LanguageServer::ShowReport(const KeywordReport& report) {
  if (!report.none_read) {
    for (const std::string& warning : report.warnings) {
      Log(kLogWarning, QString::fromStdString(warning));
    }
  } else {
    const QString text = QStringLiteral("no source found below '%1': no keywords to offer")
                             .arg(QString::fromStdString(report.folder));
    Notify("window/showMessage", kLogWarning, text);
    Log(kLogWarning, text);
  }
}

void LanguageServer::ReplaceKeywords(KeywordIndex index, const KeywordReport& report) {
  item_cache_.clear();
  index_ = std::move(index);
  if (!initialized_) {
    first_report_ = report;
    return;
  }
  if (shutdown_) return;
  Log(kLogInfo, QStringLiteral("the sources changed: keyword list read again, %1 keywords, %2")
                    .arg(index_.size())
                    .arg(index_.version().empty() ? QStringLiteral("no version text")
                                                  : "version " + Q(index_.version())));
  ShowReport(report);
}

}  // namespace qvx
