// JSON-RPC 2.0 as the language server protocol uses it: message bodies in,
// each checked (UTF-8, one JSON object, "jsonrpc": "2.0", a usable id and
// method), bound through a table of methods, and answered; the lifecycle
// (initialize first, shutdown, exit) and cancellation are kept here, so the
// methods only compute their answers. No input or output of its own: the
// transport (message_framing.h) gives the bodies and writes what `send` gets.
#pragma once

#include <QJsonValue>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace qvx {

// JSON-RPC and language server error codes.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestCancelled = -32800;

// The error object of an answer.
struct RpcError {
  int code;
  QString message;
};
using RpcResult = std::variant<QJsonValue, RpcError>;

// window/logMessage and window/showMessage types.
enum class MessageType { kError = 1, kWarning = 2, kInfo = 3 };

class JsonRpc {
 public:
  // `send` takes each outgoing message: one JSON text in UTF-8.
  using Send = std::function<void(std::string_view json)>;
  using RequestHandler = std::function<RpcResult(const QJsonValue& params)>;
  using NotificationHandler = std::function<void(const QJsonValue& params)>;

  explicit JsonRpc(Send send);

  // Binds a method. "initialize" must be bound: an answer without error opens
  // the session, and only then are other requests and notifications served.
  // "shutdown" and "exit" are answered here.
  void BindRequest(const std::string& method, RequestHandler handler);
  void BindNotification(const std::string& method, NotificationHandler handler);
  // Runs right after the answer to initialize has been sent.
  void OnInitialized(std::function<void()> then) { on_initialized_ = std::move(then); }

  // Handles the message bodies read in one go, in order. A request that a
  // later $/cancelRequest among them names is answered as cancelled.
  void Handle(const std::vector<std::string>& bodies);

  // A window/logMessage or window/showMessage notification.
  void Log(MessageType type, const QString& text);
  void Show(MessageType type, const QString& text);

  bool initialized() const { return initialized_; }
  bool shutdown_requested() const { return shutdown_; }
  // Set by `exit`: 0 after `shutdown`, 1 without.
  std::optional<int> exit_status() const { return exit_status_; }

 private:
  void HandleMessage(const QJsonObject& message, const std::vector<QJsonValue>& cancelled);
  RpcResult Request(const std::string& method, const QJsonValue& params);
  void Notification(const std::string& method, const QJsonValue& params);
  // The error answer to a body that is not a usable message.
  void RefuseBody(const std::string& body);
  void Reply(const QJsonValue& id, const RpcResult& result);
  void Write(const QJsonObject& message);
  void Notify(const char* method, MessageType type, const QString& text);

  Send send_;
  std::unordered_map<std::string, RequestHandler> requests_;
  std::unordered_map<std::string, NotificationHandler> notifications_;
  std::function<void()> on_initialized_;
  bool initialized_ = false;
  bool shutdown_ = false;
  std::optional<int> exit_status_;
};

}  // namespace qvx
