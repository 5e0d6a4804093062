#include "cli/lsp/message_framing.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cli/lsp/header_lines.h"

namespace qvx {

void MessageReader::Feed(std::string_view bytes) {
  if (state_ == State::kSkip) {
    // A message that comes after an over-long one shows where the long one
    // really ended.
    std::string seen = skip_tail_ + std::string(bytes.substr(
                                        0, std::min<std::uint64_t>(remaining_, bytes.size())));
    const std::size_t header = FindLengthLine(seen, 0);
    if (header != std::string::npos) {
      const std::size_t from_bytes = header >= skip_tail_.size() ? header - skip_tail_.size() : 0;
      const std::string kept = header < skip_tail_.size() ? skip_tail_.substr(header) : "";
      bytes.remove_prefix(from_bytes);
      buffer_.erase(0, start_);
      start_ = 0;
      buffer_.append(kept);
      remaining_ = 0;
      skip_tail_.clear();
      state_ = State::kHeader;
    } else {
      const std::uint64_t skipped = std::min<std::uint64_t>(remaining_, bytes.size());
      remaining_ -= skipped;
      bytes.remove_prefix(static_cast<std::size_t>(skipped));
      skip_tail_ = seen.substr(seen.size() - std::min(seen.size(), kHeaderLineBytes));
      if (remaining_ == 0) {
        // The skipped body may end inside the next message's header.
        const std::size_t next = FindHeaderStart(skip_tail_, 0);
        buffer_.erase(0, start_);
        start_ = 0;
        if (next != std::string::npos) buffer_.append(skip_tail_, next);
        state_ = State::kHeader;
        skip_tail_.clear();
      }
    }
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
  // A message's header is field lines only. Anything else ahead of its last
  // Content-Length (a body longer than its length said, JSON without a
  // header, a header whose blank line is missing) is the rest of a broken
  // message: passed over as one, and the header read from that field on.
  // A second Content-Length shows the same: a header cut short before its
  // blank line, followed by the next message's.
  const std::string_view whole = rest.substr(0, end);
  std::size_t last_field = std::string_view::npos;
  std::size_t length_fields = 0;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (Lower(whole[i]) == 'c' && LengthFieldAt(whole, i) != 0) {
      last_field = i;
      ++length_fields;
    }
  }
  if (last_field != std::string_view::npos) {
    bool fields_only = last_field == 0 || whole[last_field - 1] == '\n';
    for (std::string_view ahead = whole.substr(0, last_field); fields_only && !ahead.empty();) {
      const std::size_t eol = ahead.find('\n');
      std::string_view line = ahead.substr(0, eol);
      ahead = eol == std::string_view::npos ? std::string_view() : ahead.substr(eol + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      fields_only = IsFieldLine(line);
    }
    if (!fields_only || length_fields > 1) {
      start_ += last_field;
      return Frame{Frame::kProblem,
                   (fields_only ? "a header cut short was passed over: '"
                                : "input that is no whole message was passed over: '") +
                       Shown(whole) + "'"};
    }
  }
  std::optional<std::uint64_t> length;
  std::string problem;
  std::string_view block = whole;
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
    const std::string_view arrived = std::string_view(buffer_).substr(start_, here);
    const std::size_t header = FindLengthLine(arrived, 0);
    std::string text = "a message of " + std::to_string(*length) +
                       " bytes, more than the limit of " + std::to_string(kMaxMessageBytes) +
                       ", was passed over";
    if (header != std::string_view::npos) {
      start_ += header;
      remaining_ = 0;
      state_ = State::kHeader;
      return Frame{Frame::kProblem, std::move(text)};
    }
    const std::size_t tail = arrived.size() - std::min(arrived.size(), kHeaderLineBytes);
    remaining_ -= here;
    if (remaining_ == 0) {
      // All of it is here: it may end inside the next message's header.
      const std::size_t next = FindHeaderStart(arrived, tail);
      start_ += next != std::string_view::npos ? next : static_cast<std::size_t>(here);
      state_ = State::kHeader;
      return Frame{Frame::kProblem, std::move(text)};
    }
    skip_tail_ = std::string(arrived.substr(tail));
    start_ += static_cast<std::size_t>(here);
    state_ = State::kSkip;
    return Frame{Frame::kProblem, std::move(text)};
  }
  state_ = State::kBody;
  body_scanned_ = 0;
  return std::nullopt;
}

std::optional<Frame> MessageReader::ReadBody() {
  const std::size_t here =
      static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, buffer_.size() - start_));
  const std::string_view arrived = std::string_view(buffer_).substr(start_, here);
  // A header inside the body: the length was more than the body, and the
  // next message has begun.
  const std::size_t header = FindLengthLine(
      arrived, body_scanned_ > kHeaderLineBytes ? body_scanned_ - kHeaderLineBytes : 0);
  body_scanned_ = here;
  if (header != std::string_view::npos) {
    start_ += header;
    remaining_ = 0;
    state_ = State::kHeader;
    return Frame{Frame::kProblem, "a message shorter than its Content-Length was passed over: '" +
                                      Shown(arrived.substr(0, header)) + "'"};
  }
  if (here < remaining_) return std::nullopt;
  // A length that runs past the next message's header, not as far as its
  // line's end: a body that is no JSON and holds the start of a header is
  // read again from there.
  // (A zero byte is never JSON, though the parser takes it for the end of
  // its input.)
  const std::size_t next = FindHeaderStart(arrived, 0);
  if (next != std::string_view::npos && (arrived.find('\0') != std::string_view::npos ||
                                         !nlohmann::json::accept(arrived.begin(), arrived.end()))) {
    start_ += next;
    remaining_ = 0;
    state_ = State::kHeader;
    return Frame{Frame::kProblem, "a message shorter than its Content-Length was passed over: '" +
                                      Shown(arrived.substr(0, next)) + "'"};
  }
  Frame frame{Frame::kMessage, std::string(arrived)};
  start_ += here;
  remaining_ = 0;
  state_ = State::kHeader;
  return frame;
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
        std::optional<Frame> frame = ReadBody();
        if (frame || state_ == State::kBody) return frame;
        break;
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
