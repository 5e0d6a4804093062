/*
 * Drives a LanguageServer in process with JSON-RPC messages and checks the answers it sends. Small
 * builders make the requests and notices; Session hands them to the server as one batch and
 * returns what came back through the server's output callback. A test that asks about text sends
 * initialize first, then opens the one document, and then names it by its URI.
 */
#include "cli/lsp/language_server.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <tuple>
#include <vector>

#include "cli/lsp/completion.h"

namespace qvx {
namespace {

// A server over PRINT (command) and LEN$ (function), with every message it
// sends kept.
class Session {
 public:
  Session()
      : server_(KeywordIndex({{u"PRINT", KeywordKind::kCommand, u"C.ino", 2},
                              {u"LEN$", KeywordKind::kFunction, u"F.ino", 5}},
                             u"v1", false),
                {}, "1", [this](std::string_view json) {
                  sent_.push_back(
                      QJsonDocument::fromJson(QByteArray(json.data(), qsizetype(json.size())))
                          .object());
                }) {}

  // Sends the messages in one go and returns what came back.
  std::vector<QJsonObject> Send(const std::vector<QJsonObject>& messages) {
    // All messages are turned into bodies before the server sees the first, so a single Handle
    // call gets the whole batch, as the cancellation test needs.
    std::vector<std::string> bodies;
    for (QJsonObject message : messages) {
      message["jsonrpc"] = "2.0";
      bodies.push_back(QJsonDocument(message).toJson(QJsonDocument::Compact).toStdString());
    }
    // Earlier answers are dropped first, so the result holds only those to this batch.
    sent_.clear();
    server_.Handle(bodies);
    return sent_;
  }

  LanguageServer& server() { return server_; }

 private:
  // Declared ahead of server_, whose callback writes here: members are built in this order and
  // destroyed in reverse, so the list outlives the server.
  std::vector<QJsonObject> sent_;
  LanguageServer server_;
};

QJsonObject Request(int id, const char* method, const QJsonObject& params = {}) {
  return {{"id", id}, {"method", method}, {"params", params}};
}
// Without an id the message is a JSON-RPC notification, which gets no response.
QJsonObject Notice(const char* method, const QJsonObject& params = {}) {
  return {{"method", method}, {"params", params}};
}

QJsonObject Initialize(int id, const QJsonArray& encodings = {}) {
  return Request(
      id, "initialize",
      {{"capabilities", QJsonObject{{"general", QJsonObject{{"positionEncodings", encodings}}}}}});
}

QJsonObject Open(const QString& text) {
  return Notice("textDocument/didOpen", {{"textDocument", QJsonObject{{"uri", "file:///t.bas"},
                                                                      {"languageId", "qvxbasic"},
                                                                      {"version", 1},
                                                                      {"text", text}}}});
}

TEST(LanguageServerTest, ExitStatusFollowsShutdown) {
  {
    Session session;
    session.Send({Initialize(1), Request(2, "shutdown")});
    EXPECT_TRUE(session.server().shutdown_requested());
    // After shutdown, requests are refused.
    const auto refused = session.Send({Request(3, "textDocument/hover")});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["error"]["code"].toInt(), -32600);
    session.Send({Notice("exit")});
    EXPECT_EQ(session.server().exit_status(), 0);
  }
  {
    Session session;
    // The exit comes first, so the shutdown behind it in the batch must not turn the status into
    // 0.
    session.Send({Initialize(1), Notice("exit"), Request(2, "shutdown")});
    EXPECT_EQ(session.server().exit_status(), 1);
  }
}

// A request whose cancellation came in the same read is answered as
// cancelled; the others are answered.
TEST(LanguageServerTest, ACancelledRequestIsAnsweredAsCancelled) {
  Session session;
  session.Send({Initialize(1), Notice("initialized"), Open("PRINT")});
  const QJsonObject position{{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}},
                             {"position", QJsonObject{{"line", 0}, {"character", 1}}}};
  // The cancellation stands last, so request 7 can be answered as cancelled only if the batch is
  // looked through before the first hover is answered.
  const auto answers = session.Send({Request(7, "textDocument/hover", position),
                                     Request(8, "textDocument/hover", position),
                                     Notice("$/cancelRequest", {{"id", 7}})});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0]["id"].toInt(), 7);
  // -32800 is the Language Server Protocol's code for a cancelled request.
  EXPECT_EQ(answers[0]["error"]["code"].toInt(), -32800);
  EXPECT_EQ(answers[1]["id"].toInt(), 8);
  EXPECT_TRUE(answers[1]["result"].isObject());
}

// With UTF-8 positions agreed, columns count bytes both ways.
TEST(LanguageServerTest, Utf8PositionsWhenTheClientOffersThem) {
  Session session;
  const auto init = session.Send({Initialize(1, {"utf-8", "utf-16"})});
  ASSERT_FALSE(init.empty());
  EXPECT_EQ(init[0]["result"]["capabilities"]["positionEncoding"].toString(), "utf-8");
  // The text's length depends on the encoding: é is 2 bytes but 1 UTF-16 unit, U+1D400 is 4 bytes
  // but 2 units. LEN$ therefore starts at byte 9, where UTF-16 would say 6.
  session.Send({Open(QString::fromUtf16(u"\"\u00e9\U0001D400\" LEN$(x) pr"))});
  const auto tokens =
      session.Send({Request(2, "textDocument/semanticTokens/full",
                            {{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}}})});
  ASSERT_EQ(tokens.size(), 1u);
  // LEN$ after 1 + 2 + 4 + 1 + 1 bytes, as a function.
  EXPECT_EQ(tokens[0]["result"]["data"].toArray(), (QJsonArray{0, 9, 4, 1, 0}));
  // LEN$(x) fills bytes 9 to 15 and a space follows, so pr runs from 17 up to 19, the end of the
  // line. The edit must replace just those two bytes.
  const auto completion =
      session.Send({Request(3, "textDocument/completion",
                            {{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}},
                             {"position", QJsonObject{{"line", 0}, {"character", 19}}}})});
  ASSERT_EQ(completion.size(), 1u);
  const QJsonArray items = completion[0]["result"]["items"].toArray();
  ASSERT_EQ(items.size(), 1);
  EXPECT_EQ(items[0]["label"].toString(), "PRINT");
  EXPECT_EQ(items[0]["textEdit"]["range"]["start"]["character"].toInt(), 17);
  EXPECT_EQ(items[0]["textEdit"]["range"]["end"]["character"].toInt(), 19);
}

// Neovim offers only items whose text begins with what was typed, case and
// all: its items keep the typed part as typed. Other clients get the
// keyword's own spelling.
TEST(LanguageServerTest, NeovimItemsGoOnFromTheTypedCase) {
  for (const bool neovim : {true, false}) {
    Session session;
    QJsonObject init = Initialize(1);
    if (neovim) {
      // toObject returns a copy, so the changed params have to be put back into init.
      QJsonObject params = init["params"].toObject();
      params["clientInfo"] = QJsonObject{{"name", "Neovim"}, {"version", "0.7.2"}};
      init["params"] = params;
    }
    session.Send({init, Notice("initialized"), Open("le Pr PRI")});
    const auto item = [&](int character) {
      const auto answer = session.Send(
          {Request(2, "textDocument/completion",
                   {{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}},
                    {"position", QJsonObject{{"line", 0}, {"character", character}}}})});
      const QJsonArray items =
          answer.size() == 1 ? answer[0]["result"]["items"].toArray() : QJsonArray{};
      return items.size() == 1 ? items[0].toObject() : QJsonObject{};
    };
    // The cursor stands at the end of each word: le ends at 2, Pr at 5, PRI at 9. Pr goes on in
    // lower case to Print, PRI in capitals to PRINT.
    const std::pair<int, QString> cases[] = {{2, "len$"}, {5, "Print"}, {9, "PRINT"}};
    for (const auto& [character, typed_case] : cases) {
      const QJsonObject got = item(character);
      EXPECT_EQ(got["label"].toString(), character == 2 ? "LEN$" : "PRINT");
      EXPECT_EQ(got["textEdit"]["newText"].toString(), neovim ? typed_case : got["label"]);
      // filterText is expected only where newText has the keyword's own spelling, which may differ
      // in case from what was typed.
      EXPECT_EQ(got.contains("filterText"), !neovim);
    }
  }
}

TEST(LanguageServerTest, WordAsTypedFollowsTheTypedCase) {
  // Each row holds the typed part, the keyword and the expected word. The rest of the word follows
  // the typed case: le gives len$, LE gives LEFT$. A lone capital could begin either form, so L
  // leaves the rest of Left$ alone, and an empty part changes nothing.
  const std::tuple<std::u16string, std::u16string, std::u16string> table[] = {
      {u"le", u"LEN$", u"len$"},  {u"Le", u"LEFT$", u"Left$"}, {u"LE", u"Left$", u"LEFT$"},
      {u"L", u"Left$", u"Left$"}, {u"LEN", u"LEN$", u"LEN$"},  {u"dht.h", u"DHT.Hum", u"dht.hum"},
      {u"é", u"ÉTÉ", u"été"},     {u"", u"PRINT", u"PRINT"},   {u"9l", u"9LI", u"9li"},
  };
  for (const auto& [typed, keyword, word] : table) {
    EXPECT_EQ(QString::fromStdU16String(WordAsTyped(typed, keyword)),
              QString::fromStdU16String(word));
  }
}

// A range's tokens are those of its lines, the first counted from line 0.
TEST(LanguageServerTest, SemanticTokensOfARange) {
  Session session;
  const auto init = session.Send({Initialize(1)});
  ASSERT_FALSE(init.empty());
  EXPECT_TRUE(init[0]["result"]["capabilities"]["semanticTokensProvider"]["range"].toBool());
  session.Send({Open("PRINT\nx LEN$(a) PRINT\nPRINT\nLEN$")});
  const auto range = [&](int first, int last) {
    const auto answer = session.Send({Request(
        2, "textDocument/semanticTokens/range",
        {{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}},
         {"range", QJsonObject{{"start", QJsonObject{{"line", first}, {"character", 3}}},
                               {"end", QJsonObject{{"line", last}, {"character", 1}}}}}})});
    return answer.size() == 1 ? answer[0]["result"]["data"].toArray() : QJsonArray{};
  };
  EXPECT_EQ(range(1, 1), (QJsonArray{1, 2, 4, 1, 0, 0, 8, 5, 0, 0}));
  EXPECT_EQ(range(2, 3), (QJsonArray{2, 0, 5, 0, 0, 1, 0, 4, 1, 0}));
  EXPECT_EQ(range(4, 9), QJsonArray{});
  // A range that is a number instead of an object is refused with -32602, JSON-RPC's invalid
  // params.
  const auto bad = session.Send(
      {Request(3, "textDocument/semanticTokens/range",
               {{"textDocument", QJsonObject{{"uri", "file:///t.bas"}}}, {"range", 5}})});
  ASSERT_EQ(bad.size(), 1u);
  EXPECT_EQ(bad[0]["error"]["code"].toInt(), -32602);
}

}  // namespace
}  // namespace qvx
