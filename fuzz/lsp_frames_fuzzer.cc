// The language server's input after garbage: the fuzz input is a recipe that
// splices whole requests with garbage of every kind (headers cut short,
// bodies cut short, lengths too small, too large and past the limit, lengths
// that are no number, bodies without a header, stray bytes), fed in pieces of
// any size through the framing into the server. Every whole request is
// answered exactly once, whatever stands ahead of it.
//
// The whole requests' ids are strings "W<n>". The garbage can't name such
// an id, nor end the server: its stray bytes hold no "W", no "x" and no
// backslash (so no escape spells them either), and its broken messages are
// cut from requests of other ids and methods.
#include <QJsonDocument>
#include <QJsonObject>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/lsp/language_server.h"
#include "cli/lsp/message_framing.h"
#include "fuzz_check.h"

namespace {

// The recipe: bytes taken one at a time; 0 once it is used up.
class Recipe {
 public:
  Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // Up to `most` stray bytes, without the ones the garbage must not hold.
  std::string Stray(std::size_t most) {
    std::string bytes;
    for (std::size_t n = Byte() % (most + 1); n > 0 && !done(); --n) {
      char c = static_cast<char>(Byte());
      if (c == 'W' || c == 'x' || c == 'X') c = 'w';
      if (c == '\\') c = '/';
      bytes += c;
    }
    return bytes;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

const char* const kPosition =
    R"("params":{"textDocument":{"uri":"file:///t.bas"},"position":{"line":0,"character":2}})";

// A request body with `id` (JSON text) for one of the server's methods.
std::string RequestBody(const std::string& id, std::uint8_t which) {
  const std::string head = R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":)";
  switch (which % 7) {
    case 0:
      return head + R"("initialize","params":{"capabilities":{}}})";
    case 1:
      return head + R"("textDocument/completion",)" + kPosition + "}";
    case 2:
      return head + R"("textDocument/hover",)" + kPosition + "}";
    case 3:
      return head + R"("textDocument/definition",)" + kPosition + "}";
    case 4:
      return head + R"("textDocument/semanticTokens/full",)" +
             R"("params":{"textDocument":{"uri":"file:///t.bas"}}})";
    case 5:
      return head + R"("completionItem/resolve","params":{"label":"PRINT"}})";
    default:
      return head + R"("no/such/method"})";
  }
}

std::string NotificationBody(std::uint8_t which) {
  switch (which % 3) {
    case 0:
      return R"({"jsonrpc":"2.0","method":"initialized","params":{}})";
    case 1:
      return R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":)"
             R"({"uri":"file:///t.bas","languageId":"qvxbasic","version":1,)"
             R"("text":"pr LEN$(a) Content-Length: 5\r\n"}}})";
    default:
      return R"({"jsonrpc":"2.0","method":"textDocument/didClose","params":{"textDocument":)"
             R"({"uri":"file:///t.bas"}}})";
  }
}

// The header block of a whole message of `size` bytes, in one of the forms
// clients send.
std::string Header(std::size_t size, std::uint8_t which) {
  const std::string n = std::to_string(size);
  switch (which % 4) {
    case 0:
      return "Content-Length: " + n + "\r\n\r\n";
    case 1:
      return "content-length:" + n + "\n\n";
    case 2:
      return "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\nContent-Length: " + n +
             "\r\n\r\n";
    default:
      return "Content-Length:  " + n + " \r\n\r\n";
  }
}

// One piece of garbage.
std::string Garbage(Recipe& recipe, int& garbage_ids) {
  const std::string body = RequestBody(std::to_string(++garbage_ids), recipe.Byte());
  const std::string whole = Header(body.size(), recipe.Byte()) + body;
  switch (recipe.Byte() % 8) {
    case 0:
      return recipe.Stray(64);
    case 1:  // a message cut short anywhere
      return whole.substr(0, recipe.Byte() % whole.size());
    case 2: {  // a length too small or too large
      const std::size_t off = 1 + recipe.Byte() % 64;
      const std::size_t length =
          recipe.Byte() % 2 ? body.size() + off : body.size() - std::min(off, body.size());
      return "Content-Length: " + std::to_string(length) + "\r\n\r\n" + body;
    }
    case 3:  // a length past the limit, or no number
      return (recipe.Byte() % 2 ? "Content-Length: 99999999999\r\n\r\n"
                                : "Content-Length: " + recipe.Stray(8) + "\r\n\r\n") +
             body.substr(0, recipe.Byte() % body.size());
    case 4:  // a header alone, with or without its blank line
      return "Content-Length: " + std::to_string(recipe.Byte()) +
             std::string("\r\n\r\n").substr(0, recipe.Byte() % 5);
    case 5:  // a body without a header
      return body;
    case 6:  // line ends between messages
      return std::string("\r\n\n\r").substr(0, 1 + recipe.Byte() % 4);
    default:  // a header block with other fields and stray bytes
      return "Content-Type: " + recipe.Stray(16) + "\r\nContent-Length: " + recipe.Stray(4) +
             "\r\n" + recipe.Stray(16);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Recipe recipe(data, size);
  const std::size_t piece = 1 + recipe.Byte();

  std::string input;
  std::map<std::string, int> answers;  // whole request id -> answers
  int garbage_ids = 0;
  while (!recipe.done() && answers.size() < 64) {
    const std::uint8_t what = recipe.Byte();
    if (what % 3 == 0) {
      const std::string id = "W" + std::to_string(answers.size());
      const std::string body = RequestBody("\"" + id + "\"", recipe.Byte());
      input += Header(body.size(), recipe.Byte()) + body;
      answers[id] = 0;
    } else if (what % 3 == 1) {
      const std::string body = NotificationBody(recipe.Byte());
      input += Header(body.size(), recipe.Byte()) + body;
    } else {
      input += Garbage(recipe, garbage_ids);
    }
  }

  static const std::vector<qvx::IndexedKeyword> kKeywords = {
      {u"PRINT", qvx::KeywordKind::kCommand, u"C.ino", 1},
      {u"LEN$", qvx::KeywordKind::kFunction, u"F.ino", 2},
  };
  qvx::LanguageServer server(
      qvx::KeywordIndex(kKeywords, u"v1", false), {}, "fuzz", [&](std::string_view json) {
        const QJsonObject message =
            QJsonDocument::fromJson(QByteArray(json.data(), static_cast<qsizetype>(json.size())))
                .object();
        if (!message.contains("result") && !message.contains("error")) return;
        const auto found = answers.find(message["id"].toString().toStdString());
        if (found != answers.end()) FUZZ_CHECK(++found->second == 1);
      });
  qvx::MessageReader reader;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.Feed(std::string_view(input).substr(at, piece));
    std::vector<std::string> bodies;
    while (auto frame = reader.Next()) {
      if (frame->kind == qvx::Frame::kMessage) {
        bodies.push_back(std::move(frame->text));
      } else {
        server.Handle(bodies);
        bodies.clear();
        server.ReportBadInput(frame->text);
      }
    }
    server.Handle(bodies);
    FUZZ_CHECK(!server.exit_status());
  }
  for (const auto& [id, count] : answers) {
    if (count != 1) std::fprintf(stderr, "%s answered %d times\n", id.c_str(), count);
    FUZZ_CHECK(count == 1);
  }
  return 0;
}
