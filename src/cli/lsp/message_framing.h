// The base protocol of the language server: messages behind a header block
// that gives their length ("Content-Length: N", a blank line, N bytes).
// Input comes in pieces of any size; what cannot be read as a message is
// reported as one problem and passed over, and reading goes on with the next
// message: a header line found inside a body, a body that is no JSON and
// holds the start of a header, a second Content-Length in one header block,
// or text ahead of a header shows where a broken message ends and the next
// one begins. So every whole message behind a broken one is read, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

// A message body longer than this is skipped as it arrives, never held.
inline constexpr std::uint64_t kMaxMessageBytes = 16u << 20;
// A header block longer than this is given up on.
inline constexpr std::size_t kMaxHeaderBytes = 8192;

struct Frame {
  enum Kind { kMessage, kProblem };
  Kind kind;
  std::string text;  // the body, or one line saying what was wrong
};

class MessageReader {
 public:
  // Takes the next piece of input.
  void Feed(std::string_view bytes);
  // The next message or problem the input so far holds; nullopt when more
  // input is needed.
  std::optional<Frame> Next();
  // True when input stopped in the middle of a message.
  bool InsideMessage() const;

 private:
  enum class State { kHeader, kBody, kSkip, kResync };
  std::optional<Frame> ReadHeader();
  std::optional<Frame> ReadBody();
  // After a header without a usable length the body's end is unknown: input
  // is passed over up to the next "Content-Length".
  bool Resync();

  State state_ = State::kHeader;
  std::string buffer_;
  std::size_t start_ = 0;         // bytes of buffer_ already used
  std::uint64_t remaining_ = 0;   // body bytes still to come (kBody, kSkip)
  std::size_t body_scanned_ = 0;  // body bytes already searched for a header
  std::string skip_tail_;         // the last bytes skipped, for a header cut in two
};

// The header block and body of one outgoing message.
std::string FrameMessage(std::string_view body);

}  // namespace qvx
