/*
 * Takes message bodies through parsing, checks and dispatch, and sends each answer before the next
 * body is handled. Handle parses the whole batch first, then passes each object to HandleMessage
 * and anything else to RefuseBody. HandleMessage separates requests, which end in Reply, from
 * notifications, which get no answer. The flags initialized_ and shutdown_ decide what is served,
 * and exit_status_ ends the loop. Everything outgoing passes through Write to send_.
 */
#include "cli/lsp/json_rpc.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <algorithm>
#include <utility>

namespace qvx {

namespace {

// The array refers to the string's bytes without copying them, so `body` must outlive it and stay
// unchanged.
QByteArray Bytes(const std::string& body) {
  return QByteArray::fromRawData(body.data(), static_cast<qsizetype>(body.size()));
}

bool IsUtf8(const QByteArray& body) {
  // decode() is lazy: the conversion to QString is what runs the decoder and sets its error state,
  // so the discarded string is needed.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  (void)QString(utf8.decode(body));
  return !utf8.hasError();
}

bool ValidId(const QJsonValue& id) { return id.isString() || id.isDouble(); }

}  // namespace

JsonRpc::JsonRpc(Send send) : send_(std::move(send)) {}

// Binding a method a second time replaces its earlier handler.
void JsonRpc::BindRequest(const std::string& method, RequestHandler handler) {
  requests_[method] = std::move(handler);
}

void JsonRpc::BindNotification(const std::string& method, NotificationHandler handler) {
  notifications_[method] = std::move(handler);
}

// Two passes, so that a cancellation is known before the request it names is reached. One that
// arrives in a later call comes too late, since the request has been answered by then.
void JsonRpc::Handle(const std::vector<std::string>& bodies) {
  std::vector<std::optional<QJsonObject>> parsed(bodies.size());
  std::vector<QJsonValue> cancelled;
  for (std::size_t i = 0; i < bodies.size(); ++i) {
    const QByteArray body = Bytes(bodies[i]);
    if (!IsUtf8(body)) continue;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    // The entry stays empty here, and the second pass sends the refusal, which keeps the answers
    // in the order of the bodies.
    if (!document.isObject()) continue;
    parsed[i] = document.object();
    const QJsonObject& message = *parsed[i];
    if (message["method"] == QStringLiteral("$/cancelRequest") && message["params"].isObject()) {
      // A missing id is stored as undefined and matches no request, because HandleMessage compares
      // only ids that are strings or numbers.
      cancelled.push_back(message["params"].toObject()["id"]);
    }
  }
  // Once "exit" has set the status, the remaining bodies are neither run nor answered.
  for (std::size_t i = 0; i < bodies.size() && !exit_status_; ++i) {
    if (parsed[i]) {
      HandleMessage(*parsed[i], cancelled);
    } else {
      RefuseBody(bodies[i]);
    }
  }
}

void JsonRpc::RefuseBody(const std::string& text) {
  const QByteArray body = Bytes(text);
  if (!IsUtf8(body)) {
    Reply(QJsonValue::Null, RpcError{kParseError, "the message is not UTF-8"});
    return;
  }
  // The body is parsed again to get the error's text and offset, which the first pass doesn't
  // collect.
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(body, &error);
  // Qt reads only an object or an array as a whole document; a lone value
  // is JSON too, and no request.
  const bool lone_value =
      document.isNull() && QJsonDocument::fromJson("[" + body + "]").array().size() == 1;
  // In brackets, 42 parses as an array of one element, so it is valid JSON but an invalid request.
  // "1, 2" gives two elements and counts as a parse error. A body that is an array is not null and
  // also ends as an invalid request.
  if (document.isNull() && !lone_value) {
    Reply(QJsonValue::Null,
          RpcError{kParseError, QStringLiteral("the message is not JSON: %1 at byte %2")
                                    .arg(error.errorString())
                                    .arg(error.offset)});
  } else {
    Reply(QJsonValue::Null, RpcError{kInvalidRequest, "a message must be one JSON object"});
  }
}

void JsonRpc::HandleMessage(const QJsonObject& message, const std::vector<QJsonValue>& cancelled) {
  const bool has_id = message.contains("id");
  const QJsonValue id = message["id"];
  // The id is checked first because the error answers below send it back.
  if (has_id && !ValidId(id)) {
    Reply(QJsonValue::Null, RpcError{kInvalidRequest, "an id must be a number or a string"});
    return;
  }
  if (message["jsonrpc"] != QStringLiteral("2.0")) {
    // Without an id there is no request to answer, so the problem goes to the log.
    if (has_id) {
      Reply(id, RpcError{kInvalidRequest, "\"jsonrpc\" must be \"2.0\""});
    } else {
      Log(MessageType::kError, "a message without \"jsonrpc\": \"2.0\" was passed over");
    }
    return;
  }
  if (!message.contains("method")) {
    // An answer to a request of ours: the server sends none.
    if (message.contains("result") || message.contains("error")) return;
    Reply(has_id ? id : QJsonValue::Null, RpcError{kInvalidRequest, "a message without a method"});
    return;
  }
  if (!message["method"].isString()) {
    Reply(has_id ? id : QJsonValue::Null, RpcError{kInvalidRequest, "\"method\" must be a string"});
    return;
  }
  const std::string method = message["method"].toString().toStdString();
  const QJsonValue params = message["params"];
  if (!has_id) {
    Notification(method, params);
    return;
  }
  // This stands before the state checks, so a cancelled "initialize" never runs and the session
  // stays closed.
  if (std::find(cancelled.begin(), cancelled.end(), id) != cancelled.end()) {
    Reply(id, RpcError{kRequestCancelled, "cancelled"});
    return;
  }
  if (!initialized_ && method != "initialize") {
    Reply(id, RpcError{kServerNotInitialized, "initialize comes first"});
    return;
  }
  // From here on even a second "shutdown" is refused. One sent before "initialize" was already
  // turned away above and leaves shutdown_ false.
  if (shutdown_) {
    Reply(id, RpcError{kInvalidRequest, "the server is shutting down"});
    return;
  }
  // Noted before the call, because initialized_ changes below. If the handler returns an error the
  // flag stays false, and the client may send "initialize" again.
  const bool opening = method == "initialize" && !initialized_;
  const RpcResult result = Request(method, params);
  if (opening && std::holds_alternative<QJsonValue>(result)) initialized_ = true;
  Reply(id, result);
  // Runs after Reply, so that messages the callback sends follow the answer to "initialize".
  if (opening && initialized_ && on_initialized_) on_initialized_();
}

RpcResult JsonRpc::Request(const std::string& method, const QJsonValue& params) {
  if (method == "initialize" && initialized_) {
    return RpcError{kInvalidRequest, "initialize came twice"};
  }
  // Handled ahead of the table, so a handler bound to "shutdown" would not be called.
  if (method == "shutdown") {
    shutdown_ = true;
    return QJsonValue::Null;
  }
  const auto found = requests_.find(method);
  if (found == requests_.end()) {
    return RpcError{kMethodNotFound,
                    QStringLiteral("no method '%1'").arg(QString::fromStdString(method))};
  }
  return found->second(params);
}

void JsonRpc::Notification(const std::string& method, const QJsonValue& params) {
  // Accepted in every state, even before "initialize", where the status becomes 1.
  if (method == "exit") {
    exit_status_ = shutdown_ ? 0 : 1;
    return;
  }
  if (!initialized_ || shutdown_) return;
  // Every notification without a binding ($/cancelRequest included, handled
  // on arrival) is passed over.
  const auto found = notifications_.find(method);
  if (found != notifications_.end()) found->second(params);
}

// The answer holds either "error" or "result". A null result still has its key: "shutdown" with id
// 1 gives {"id":1,"jsonrpc":"2.0","result":null}.
void JsonRpc::Reply(const QJsonValue& id, const RpcResult& result) {
  QJsonObject message{{"jsonrpc", "2.0"}, {"id", id}};
  if (const RpcError* error = std::get_if<RpcError>(&result)) {
    message["error"] = QJsonObject{{"code", error->code}, {"message", error->message}};
  } else {
    message["result"] = std::get<QJsonValue>(result);
  }
  Write(message);
}

void JsonRpc::Write(const QJsonObject& message) {
  const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
  // The view points into the local `json`, so send_ must copy the text if it needs it after
  // returning.
  send_(std::string_view(json.constData(), static_cast<std::size_t>(json.size())));
}

void JsonRpc::Notify(const char* method, MessageType type, const QString& text) {
  Write(QJsonObject{
      {"jsonrpc", "2.0"},
      {"method", method},
      {"params", QJsonObject{{"type", static_cast<int>(type)}, {"message", text}}},
  });
}

void JsonRpc::Log(MessageType type, const QString& text) {
  Notify("window/logMessage", type, text);
}

void JsonRpc::Show(MessageType type, const QString& text) {
  Notify("window/showMessage", type, text);
}

}  // namespace qvx
