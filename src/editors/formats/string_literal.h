// Text as a double-quoted string literal of a language whose strings take
// backslash escapes (Emacs Lisp, Lua): whatever the text holds, the literal
// ends where it should and nothing after it is read as code.
#pragma once

#include <string>
#include <string_view>

namespace qvx {

// `text` between double quotes, with `"` and `\` escaped by a backslash and
// every control byte (below 0x20, and 0x7F) as a backslash and three digits
// in `digits_base` (8 for Emacs Lisp's "\033", 10 for Lua's "\027"); every
// other byte as it is.
std::string QuotedLiteral(std::string_view text, unsigned digits_base);

}  // namespace qvx
