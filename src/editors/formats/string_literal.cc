/*
 * Builds the escaped literal byte by byte in one pass.
 */
#include "editors/formats/string_literal.h"

namespace qvx {

std::string QuotedLiteral(std::string_view text, unsigned digits_base) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      // Three digits even for small values, so a digit that follows in the text stays out of the
      // escape: 0x7F gives \177 in base 8, \127 in base 10.
      const unsigned b = digits_base;
      out += '\\';
      out += char('0' + byte / (b * b));
      out += char('0' + byte / b % b);
      out += char('0' + byte % b);
    } else {
      out += c;
    }
  }
  return out + '"';
}

}  // namespace qvx
