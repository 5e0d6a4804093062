#include "cli/lsp/message_framing.h"

#include <algorithm>
#include <cctype>

namespace qvx {

namespace {

constexpr std::string_view kLengthField = "content-length";

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A decimal number of at most 18 digits, nothing else.
std::optional<std::uint64_t> ParseLength(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// Header lines are kept short in problem reports, and free of control bytes.
std::string Shown(std::string_view text) {
  std::string shown(text.substr(0, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

}  // namespace

void MessageReader::Feed(std::string_view bytes) {
  if (state_ == State::kSkip) {
    const std::uint64_t skipped = std::min<std::uint64_t>(remaining_, bytes.size());
    remaining_ -= skipped;
    bytes.remove_prefix(static_cast<std::size_t>(skipped));
    if (remaining_ == 0) state_ = State::kHeader;
  }
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
}

bool MessageReader::InsideMessage() const {
  return state_ == State::kBody || state_ == State::kSkip ||
         (state_ == State::kHeader &&
          buffer_.find_first_not_of("\r\n", start_) != std::string::npos);
}

bool MessageReader::Resync() {
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  for (std::size_t i = 0; i + kLengthField.size() <= rest.size(); ++i) {
    if (EqualIgnoringCase(rest.substr(i, kLengthField.size()), kLengthField)) {
      start_ += i;
      state_ = State::kHeader;
      return true;
    }
  }
  // Keep what could be the beginning of the field name.
  if (rest.size() >= kLengthField.size()) start_ += rest.size() - (kLengthField.size() - 1);
  return false;
}

std::optional<Frame> MessageReader::ReadHeader() {
  // Blank lines between messages are passed over.
  while (start_ < buffer_.size() && (buffer_[start_] == '\r' || buffer_[start_] == '\n')) ++start_;
  const std::string_view rest = std::string_view(buffer_).substr(start_);
  // The block ends at a blank line; lines end with CR LF, or LF alone.
  std::size_t end = std::string_view::npos;
  std::size_t body = 0;
  for (std::size_t i = rest.find('\n'); i != std::string_view::npos; i = rest.find('\n', i + 1)) {
    if (i + 1 < rest.size() && rest[i + 1] == '\n') {
      end = i;
      body = i + 2;
      break;
    }
    if (i + 2 < rest.size() && rest[i + 1] == '\r' && rest[i + 2] == '\n') {
      end = i;
      body = i + 3;
      break;
    }
  }
  if (end == std::string_view::npos ? rest.size() > kMaxHeaderBytes : end > kMaxHeaderBytes) {
    state_ = State::kResync;
    start_ += 1;
    return Frame{Frame::kProblem, "a header block longer than 8192 bytes was passed over"};
  }
  if (end == std::string_view::npos) return std::nullopt;
  std::optional<std::uint64_t> length;
  std::string problem;
  std::string_view block = rest.substr(0, end);
  while (!block.empty()) {
    const std::size_t eol = block.find('\n');
    std::string_view line = block.substr(0, eol);
    block = eol == std::string_view::npos ? std::string_view() : block.substr(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!EqualIgnoringCase(Trimmed(line.substr(0, colon)), kLengthField)) continue;
    const auto value = ParseLength(line.substr(colon + 1));
    if (!value || (length && *length != *value)) {
      problem =
          "a Content-Length that is not a number: '" + Shown(Trimmed(line.substr(colon + 1))) + "'";
      length.reset();
      break;
    }
    length = value;
  }
  start_ += body;
  if (!length) {
    state_ = State::kResync;
    return Frame{Frame::kProblem,
                 problem.empty() ? "a header block without Content-Length" : problem};
  }
  remaining_ = *length;
  if (*length > kMaxMessageBytes) {
    // Whatever of the body is here already goes now; the rest as it comes.
    const std::uint64_t here = std::min<std::uint64_t>(remaining_, buffer_.size() - start_);
    start_ += static_cast<std::size_t>(here);
    remaining_ -= here;
    state_ = remaining_ == 0 ? State::kHeader : State::kSkip;
    return Frame{Frame::kProblem, "a message of " + std::to_string(*length) +
                                      " bytes, more than the limit of " +
                                      std::to_string(kMaxMessageBytes) + ", was passed over"};
  }
  state_ = State::kBody;
  return std::nullopt;
}

std::optional<Frame> MessageReader::Next() {
  for (;;) {
    switch (state_) {
      case State::kSkip:
        return std::nullopt;
      case State::kResync:
        if (!Resync()) return std::nullopt;
        break;
      case State::kHeader: {
        std::optional<Frame> problem = ReadHeader();
        if (problem) return problem;
        if (state_ == State::kHeader) return std::nullopt;
        break;
      }
      case State::kBody: {
        if (buffer_.size() - start_ < remaining_) return std::nullopt;
        Frame frame{Frame::kMessage, buffer_.substr(start_, static_cast<std::size_t>(remaining_))};
        start_ += static_cast<std::size_t>(remaining_);
        remaining_ = 0;
        state_ = State::kHeader;
        return frame;
      }
    }
  }
}

std::string FrameMessage(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed += body;
  return framed;
}

}  // namespace qvx
