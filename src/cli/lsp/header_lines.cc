/*
 * Looks for the Content-Length field in raw bytes, comparing names without regard to case.
 * LengthFieldAt recognises the name and its colon at one index, and FindLengthLine builds on it to
 * find a whole line with number and line break. FindHeaderStart settles for less: a name that the
 * end of the text cuts off is enough. No function keeps state between calls.
 */
#include "cli/lsp/header_lines.h"

#include <algorithm>
#include <cctype>

namespace qvx {

// std::tolower is undefined for negative arguments other than EOF, and a plain char of 0x80 or
// more can be negative, hence the inner cast.
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::uint64_t> ParseLength(std::string_view text) {
  text = Trimmed(text);
  // Eighteen digits stay below 10^18, so the sum below can't overflow 64 bits. Leading zeros count
  // towards the 18.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::string Shown(std::string_view text) {
  std::string shown(text.substr(0, 60));
  for (char& c : shown) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return shown;
}

bool IsFieldLine(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  return std::all_of(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(colon), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
  });
}

std::size_t LengthFieldAt(std::string_view text, std::size_t i) {
  // `i` must not be greater than text.size(), or the unsigned subtraction wraps around.
  if (text.size() - i < kLengthField.size() ||
      !EqualIgnoringCase(text.substr(i, kLengthField.size()), kLengthField)) {
    return 0;
  }
  std::size_t j = i + kLengthField.size();
  while (j < text.size() && IsBlank(text[j])) ++j;
  // For "Content-Length : 5" with `i` 0, `j` stops at the colon, index 15, and the result is 16.
  return j < text.size() && text[j] == ':' ? j + 1 - i : 0;
}

std::size_t FindLengthLine(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (Lower(text[i]) != 'c') continue;
    std::size_t j = LengthFieldAt(text, i);
    if (j == 0) continue;
    j += i;
    while (j < text.size() && IsBlank(text[j])) ++j;
    const std::size_t digits = j;
    while (j < text.size() && text[j] >= '0' && text[j] <= '9') ++j;
    if (j == digits) continue;
    while (j < text.size() && IsBlank(text[j])) ++j;
    // A number that ends with the text is passed over, since its line break hasn't been seen.
    if (j < text.size() && (text[j] == '\n' || text[j] == '\r')) return i;
  }
  return std::string_view::npos;
}

std::size_t FindHeaderStart(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (Lower(text[i]) != 'c') continue;
    // Near the end `n` shrinks to what is left, so even a final "c" counts as a possible start.
    const std::size_t n = std::min(kLengthField.size(), text.size() - i);
    if (EqualIgnoringCase(text.substr(i, n), kLengthField.substr(0, n))) return i;
  }
  return std::string_view::npos;
}

}  // namespace qvx
