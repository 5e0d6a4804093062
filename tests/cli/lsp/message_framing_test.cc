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
      {"content-type: x\r\nCONTENT-LENGTH:  3 \r\n\r\nabc\r\n\nContent-Length: 2\n\nxy",
       {"M:abc", "M:xy"}},
      {"Content-Length: 0\r\n\r\n" + a, {"M:", "M:{\"a\":1}"}},
      // No usable length: the body's end is unknown, so reading goes on at
      // the next header.
      {"Content-Type: x\r\n\r\n{\"b\":2}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: abc\r\n\r\n{}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: -7\r\n\r\n{}" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: 1e3\r\n\r\n" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: 99999999999999999999999\r\n\r\n" + a, {"P", "M:{\"a\":1}"}},
      {"Content-Length: 7\r\nContent-Length: 8\r\n\r\n" + a, {"P", "M:{\"a\":1}"}},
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

// A body over the limit is counted off as it arrives: what follows it is the
// next message.
TEST(MessageFramingTest, AnOverLongBodyIsSkipped) {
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
  reader.Feed(std::string(length - sent, '}') + "Content-Length: 2\r\n\r\n{}");
  take();
  EXPECT_EQ(frames, (List{"P", "M:{}"}));
  EXPECT_FALSE(reader.InsideMessage());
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
