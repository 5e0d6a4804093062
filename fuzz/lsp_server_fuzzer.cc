// The language server's input side: bytes in pieces of any size through the
// framing into the request handler. Every message the server sends is one
// JSON-RPC 2.0 object; an answer carries either a result or an error, never
// both; semantic tokens come in fives of non-negative numbers; completion
// ranges end on the line they start, not before their start; nothing is
// sent after exit.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "cli/lsp/language_server.h"
#include "cli/lsp/message_framing.h"
#include "fuzz_check.h"

namespace {

// Judges one outgoing message; the send callback below runs it on each. Anything with a "method"
// returns early, so the id, result and error rules apply only to answers.
void CheckMessage(std::string_view json) {
  const QJsonDocument document =
      QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())));
  FUZZ_CHECK(document.isObject());
  const QJsonObject message = document.object();
  FUZZ_CHECK(message["jsonrpc"] == QStringLiteral("2.0"));
  if (message.contains("method")) {
    FUZZ_CHECK(message["method"].isString());
    return;
  }
  FUZZ_CHECK(message.contains("id"));
  const QJsonValue id = message["id"];
  FUZZ_CHECK(id.isDouble() || id.isString() || id.isNull());
  FUZZ_CHECK(message.contains("result") != message.contains("error"));
  if (message.contains("error")) {
    FUZZ_CHECK(message["error"]["code"].isDouble());
    FUZZ_CHECK(message["error"]["message"].isString());
    return;
  }
  // A result that is null or an array turns into an empty object here, so the data and items
  // checks pass over it.
  const QJsonObject result = message["result"].toObject();
  if (result.contains("data")) {
    const QJsonArray data = result["data"].toArray();
    FUZZ_CHECK(data.size() % 5 == 0);
    // The default of -1 makes an entry that is no number fail just as a negative one does.
    for (const QJsonValue& value : data) FUZZ_CHECK(value.toDouble(-1) >= 0);
  }
  // Without "items" the loop has nothing to walk; an item without a textEdit compares undefined
  // with undefined, then 0 with 0, and passes.
  for (const QJsonValue& item : result["items"].toArray()) {
    const QJsonObject range = item["textEdit"]["range"].toObject();
    FUZZ_CHECK(range["start"]["line"] == range["end"]["line"]);
    FUZZ_CHECK(range["start"]["character"].toDouble() <= range["end"]["character"].toDouble());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte sets two things: pieces of 1 to 256 bytes, and through its low bit the index's
  // last argument. Byte 5 gives pieces of 6 and true, so true always comes with an even size.
  const std::size_t piece = 1 + data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  static const std::vector<qvx::IndexedKeyword> kKeywords = {
      {u"PRINT", qvx::KeywordKind::kCommand, u"C.ino", 1},
      {u"end", qvx::KeywordKind::kCommand, u"C.ino", 2},
      {u"end if", qvx::KeywordKind::kFunction, u"F.ino", 3},
      {u"LEN$", qvx::KeywordKind::kFunction, u"F.ino", 4},
      {u"dht.hum", qvx::KeywordKind::kFunction, u"F.ino", 5},
      {u"\u00dcnter", qvx::KeywordKind::kCommand, u"C.ino", 6},
      {u"\U0001D400x", qvx::KeywordKind::kCommand, u"C.ino", 7},
      {u"a`b", qvx::KeywordKind::kCommand, u"C.ino", 8},
  };
  bool exited = false;
  std::size_t sent = 0;
  qvx::LanguageServer server(qvx::KeywordIndex(kKeywords, u"v1", data[0] & 1), {}, "fuzz",
                             [&](std::string_view json) {
                               FUZZ_CHECK(!exited);
                               CheckMessage(json);
                               ++sent;
                             });
  qvx::MessageReader reader;
  std::size_t body_bytes = 0;
  for (std::size_t at = 0; at < input.size() && !exited; at += piece) {
    reader.Feed(input.substr(at, piece));
    std::vector<std::string> bodies;
    // One piece can complete several frames or none, so the reader is drained after each Feed.
    // Bodies gather into a batch, which is handled before a bad frame is reported, so that the
    // server gets both in input order.
    while (auto frame = reader.Next()) {
      if (frame->kind == qvx::Frame::kMessage) {
        body_bytes += frame->text.size();
        bodies.push_back(std::move(frame->text));
      } else {
        server.Handle(bodies);
        bodies.clear();
        server.ReportBadInput(frame->text);
      }
    }
    // Bodies are cut from the input, so their total over the pieces fed so far can't exceed it,
    // whatever lengths the headers claim.
    FUZZ_CHECK(body_bytes <= input.size());
    server.Handle(bodies);
    if (server.exit_status()) {
      FUZZ_CHECK(*server.exit_status() == (server.shutdown_requested() ? 0 : 1));
      exited = true;
    }
  }
  return 0;
}
