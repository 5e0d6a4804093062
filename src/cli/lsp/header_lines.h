// Reading the header lines of the base protocol's messages ("Content-Length:
// N"), and finding one where a body was expected: what the framing uses to
// tell a message's header from the rest of a broken one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qvx {

inline constexpr std::string_view kLengthField = "content-length";
// A header line as long as this holds any Content-Length line worth reading.
inline constexpr std::size_t kHeaderLineBytes = 64;

char Lower(char c);
bool EqualIgnoringCase(std::string_view a, std::string_view b);
bool IsBlank(char c);
std::string_view Trimmed(std::string_view text);
// A decimal number of at most 18 digits, nothing else.
std::optional<std::uint64_t> ParseLength(std::string_view text);
// Header lines are kept short in problem reports, and free of control bytes.
std::string Shown(std::string_view text);
// Whether `line` is a header field: a name of letters, digits and "-", a colon.
bool IsFieldLine(std::string_view line);
// Where "Content-Length", blanks, ":" begin at `i`: the length of that name
// and colon, or 0.
std::size_t LengthFieldAt(std::string_view text, std::size_t i);
// The first place in `text` from `from` on where a whole Content-Length line
// stands: the field, a number and the line's end. No JSON text holds one (a
// string can't hold a raw line break, and the name is no JSON outside a
// string), so inside a body it shows that the body's length was wrong.
std::size_t FindLengthLine(std::string_view text, std::size_t from);
// The first place in `text` from `from` on where a Content-Length field
// could begin: its name whole, or the name's beginning cut off by the end
// of `text` ("Content-Le"); npos when there is none.
std::size_t FindHeaderStart(std::string_view text, std::size_t from);

}  // namespace qvx
