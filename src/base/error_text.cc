#include "base/error_text.h"

#include <cstring>

namespace qvx {

std::string ErrnoText(int error) {
  std::string text = std::strerror(error);
  // A capital that starts a sentence is lowered; "I/O error" keeps its own.
  if (text.size() >= 2 && text[0] >= 'A' && text[0] <= 'Z' && text[1] >= 'a' && text[1] <= 'z') {
    text[0] = static_cast<char>(text[0] - 'A' + 'a');
  }
  while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace qvx
