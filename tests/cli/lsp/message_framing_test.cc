#include "cli/lsp/message_framing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvx {
namespace {

// The frames of `input` as "M:body" and "P" (a problem), fed in pieces of
// `piece` bytes.
std::vector<std::string> Frames(const std::string& input, std::size_t piece) {
  MessageReader reader;
  std::vector<std::string> frames;
  for (std::size_t at = 0; at < input.size(); at += piece) {
    reader.Feed(std::string_view(input).substr(at, piece));
    while (auto frame = reader.Next()) {
      frames.push_back(frame->kind == Frame::kMessage ? "M:" + frame->text : "P");
    }
  }
  return frames;
}

using List = std::vector<std::string>;

TEST(MessageFramingTest, MessagesAndProblemsInAnyPieces) {
  const std::string a = "Content-Length: 7\r\n\r\n{\"a\":1}";
  const std::pair<std::string, List> table[] = {
      {a + a, {"M:{\"a\":1}", "M:{\"a\":1}"}},
      // Other header fields, any case, LF alone, blank lines between.
      {"content-type: x\r\nCONTENT-LENGTH:  3 \r\n\r\n[1]\r\n\nContent-Length: 2\n\nxy",
       {"M:[1]", "M:xy"}},
      {"Content-Length: 0\r\n\r\n" + a, {"M:", "M:{\"a\":1}"}},
      // No usable length: the body's end is unknown, so reading goes on at
      // the next header.
      {"Content-Type: x\r\n\r\n{\"b\":2}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: abc\r\n\r\n{}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: -7\r\n\r\n{}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: 1e3\r\n\r\n" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: 99999999999999999999999\r\n\r\n" + a, {"P", "M:{\"a\":1}"}},
      // Two lengths: the first header was cut short, the second is read,
      // and its body runs into the next message.
      {"Content-Length: 7\r\nContent-Length: 8\r\n\r\n" + a, {"P", "P", "M:{\"a\":1}"}},
      // A line that is no header field is a broken message of its own.
      {"garbage\r\n" + a, {"P", "M:{\"a\":1}"}},
      // A header that never ends is given up on; the next message is read.
      {std::string(9000, 'x') + "\r\n" + a, {"P", "M:{\"a\":1}"}},
  };
  for (const auto& [input, expected] : table) {
    EXPECT_EQ(Frames(input, input.size()), expected) << input.substr(0, 80);
    EXPECT_EQ(Frames(input, 1), expected) << "byte by byte: " << input.substr(0, 80);
    EXPECT_EQ(Frames(input, 5), expected) << "five bytes at a time: " << input.substr(0, 80);
  }
}

// After any broken message, each whole message behind it is read, and the
// broken one is one problem.
TEST(MessageFramingTest, ReadingResyncsAfterABrokenMessage) {
  const auto message = [](int id) {
    const std::string body =
        "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"shutdown\"}";
    return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"shutdown\"}";
  const std::string good = message(1) + message(2) + message(3);
  const List after = {"M:{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"shutdown\"}",
                      "M:{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"shutdown\"}",
                      "M:{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"shutdown\"}"};
  const auto with = [&after](List first) {
    first.insert(first.end(), after.begin(), after.end());
    return first;
  };
  const std::pair<std::string, List> table[] = {
      // A length too small: the body is cut, and its rest stands ahead of
      // the next header.
      {"Content-Length: 10\r\n\r\n" + body + good, with({"M:" + body.substr(0, 10), "P"})},
      // A length too large, within the limit and over it: the next header
      // shows where the body ended.
      {"Content-Length: 200\r\n\r\n" + body + good, with({"P"})},
      {"Content-Length: 99999999\r\n\r\n" + body + good, with({"P"})},
      // A header without its blank line, and JSON without a header.
      {"Content-Length: " + std::to_string(body.size()) + "\r\n" + body + good, with({"P"})},
      {body + good, with({"P"})},
      {body + "\r\n" + good, with({"P"})},
      {"[1]\n\n" + good, with({"P"})},
  };
  for (const auto& [input, expected] : table) {
    EXPECT_EQ(Frames(input, input.size()), expected) << input.substr(0, 80);
    EXPECT_EQ(Frames(input, 1), expected) << "byte by byte: " << input.substr(0, 80);
    EXPECT_EQ(Frames(input, 7), expected) << "seven bytes at a time: " << input.substr(0, 80);
  }
}

// Garbage of every kind ahead of a whole message: the message is read once,
// whatever the garbage, and in whatever pieces the input comes.
TEST(MessageFramingTest, AWholeMessageBehindGarbageIsReadOnce) {
  const std::string body = "{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":\"shutdown\"}";
  const std::string good = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  const std::string cut = "{\"jsonrpc\":\"2.0\",\"id\":1,\"meth";
  const std::pair<std::string, List> table[] = {
      // A header cut short before its blank line, anywhere in it.
      {"Content-Length: 1\r\n", {"P"}},
      {"Content-Length: " + std::to_string(body.size()) + "\r\n", {"P"}},
      {"Content-Length: abc\r\n", {"P"}},
      {"Content-Length: 5\r\nContent-Type: x\r\n", {"P"}},
      {"Content-Len", {"P"}},
      {"Content-Length: 1", {"P"}},
      {"Content-Length: 5\r\n\r", {"P"}},
      {"Content-Length: 5\n\r", {"P"}},
      // A body cut short: the next header stands where its rest should.
      {"Content-Length: 60\r\n\r\n" + cut, {"P"}},
      // A length that runs past the next header's name or number, short of
      // its line's end.
      {"Content-Length: 1\r\n\r\n", {"P"}},
      {"Content-Length: 5\r\n\r\n", {"P"}},
      {"Content-Length: 20\r\n\r\n{}", {"P"}},
      {"Content-Length: " + std::to_string(cut.size() + 18) + "\r\n\r\n" + cut, {"P"}},
      // JSON, then a zero byte and strays, then the next header's first
      // letters: a JSON parser that stops at the zero byte would take it.
      {"Content-Length: 7\r\n\r\n" + std::string("{}\0\x02\x02", 5), {"P"}},
      // A length that runs past the whole next message.
      {"Content-Length: " + std::to_string(good.size() + 3) + "\r\n\r\n", {"P"}},
      // Bodies that end where they should, however broken.
      {"Content-Length: " + std::to_string(cut.size()) + "\r\n\r\n" + cut, {"M:" + cut}},
      {"\r\n\n\r", {}},
  };
  for (const auto& [garbage, expected_first] : table) {
    List expected = expected_first;
    expected.push_back("M:" + body);
    const std::string input = garbage + good;
    for (std::size_t piece : {input.size(), std::size_t{1}, std::size_t{4}, std::size_t{9}}) {
      EXPECT_EQ(Frames(input, piece), expected) << piece << " bytes at a time: " << garbage;
    }
  }
}

// A body that holds the start of a header and is JSON is a message all the
// same: only a raw line break ends a header line, and JSON holds none in a
// string.
TEST(MessageFramingTest, JsonThatNamesAHeaderIsAMessage) {
  const std::string body = "{\"text\":\"Content-Length: 5 Content-Le\"}";
  const std::string input = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  EXPECT_EQ(Frames(input, input.size()), List{"M:" + body});
  EXPECT_EQ(Frames(input, 3), List{"M:" + body});
}

// A body over the limit is counted off as it arrives: what follows it is the
// next message.
TEST(MessageFramingTest, AnOverLongBodyIsSkipped) {
  // The next message right behind the body, and one whose header the
  // declared length runs into.
  for (const std::size_t into_header : {std::size_t{0}, std::size_t{5}}) {
    const std::uint64_t length = kMaxMessageBytes + 10;
    MessageReader reader;
    std::vector<std::string> frames;
    const auto take = [&] {
      while (auto frame = reader.Next()) {
        frames.push_back(frame->kind == Frame::kMessage ? "M:" + frame->text : "P");
      }
    };
    reader.Feed("Content-Length: " + std::to_string(length) + "\r\n\r\n{");
    take();
    const std::string megabyte(1 << 20, ' ');
    std::uint64_t sent = 1;
    while (sent + megabyte.size() <= length) {
      reader.Feed(megabyte);
      sent += megabyte.size();
      take();
      EXPECT_TRUE(reader.InsideMessage());
    }
    const std::string next = "Content-Length: 2\r\n\r\n{}";
    reader.Feed(std::string(length - sent - into_header, '}') + next.substr(0, into_header));
    take();
    reader.Feed(next.substr(into_header));
    take();
    EXPECT_EQ(frames, (List{"P", "M:{}"})) << into_header;
    EXPECT_FALSE(reader.InsideMessage());
  }
}

TEST(MessageFramingTest, InputThatStopsInsideAMessageIsNoticed) {
  MessageReader reader;
  EXPECT_FALSE(reader.InsideMessage());
  reader.Feed("Content-Length: 10\r\n\r\n{\"a\"");
  EXPECT_FALSE(reader.Next().has_value());
  EXPECT_TRUE(reader.InsideMessage());
}

TEST(MessageFramingTest, OutgoingMessagesCountBytesNotCharacters) {
  EXPECT_EQ(FrameMessage("{\"a\":\"\xc3\xa9\"}"), "Content-Length: 10\r\n\r\n{\"a\":\"\xc3\xa9\"}");
}

}  // namespace
}  // namespace qvx
