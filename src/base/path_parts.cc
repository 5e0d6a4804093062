/*
 * Takes paths apart by scanning their text once from left to right, without asking the file
 * system.
 */
#include "base/path_parts.h"

namespace qvx {

namespace {
std::u16string_view SkipLeadingQuote(std::u16string_view path) {
  if (!path.empty() && path.front() == u'"') path.remove_prefix(1);
  return path;
}
}  // namespace

std::u16string FilePart(std::u16string_view path) {
  path = SkipLeadingQuote(path);
  size_t begin = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsPathSeparator(path[i])) begin = i + 1;
  }
  std::u16string_view part = path.substr(begin);
  // With no closing quote, find gives npos and the whole part stays; "a/b" -x gives b.
  return std::u16string(part.substr(0, part.find(u'"')));
}

bool LeavesBaseFolder(std::u16string_view name) {
  if (name.empty()) return false;
  if (IsPathSeparator(name[0])) return true;
  if (name.size() >= 2 && name[1] == u':' &&
      ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z'))) {
    return true;
  }
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsPathSeparator(name[end])) ++end;
    // Whole parts are compared, so a/../b is caught at its second part while ..x passes.
    if (name.substr(start, end - start) == u"..") return true;
    // Behind the last part this becomes size + 1, which ends the loop.
    start = end + 1;
  }
  return false;
}

std::u16string PathPart(std::u16string_view path) {
  path = SkipLeadingQuote(path);
  size_t end = 0;  // one past the last separator seen
  // Separators behind a "|" don't count: a/b|c/d gives a/.
  for (size_t i = 0; i < path.size() && path[i] != u'|'; ++i) {
    if (IsPathSeparator(path[i])) end = i + 1;
  }
  return std::u16string(path.substr(0, end));
}

}  // namespace qvx
