/*
 * Formats stored paths for people and writes messages to standard error as UTF-8, one line for
 * each call.
 */
#include "cli/cli_messages.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/native_path.h"
#include "cli/cli_strings.h"

namespace qvx {

void PrintLine(const QString& text) {
  QString line = text;
  for (QChar& c : line) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u'?';
  }
  std::fprintf(stderr, "%s: %s\n", kCliName, line.toUtf8().constData());
}

QString Quoted(std::u16string_view path) {
  return u'\'' + QString::fromStdU16String(std::u16string(path)) + u'\'';
}

QString ShownPath(std::u16string_view path) { return QString::fromStdString(NativePath(path)); }

QString AbsoluteShownPath(std::u16string_view path) {
  std::string native = NativePath(path);
  // An empty path becomes the working directory itself; if that can't be read, cwd is empty and
  // the path stays relative.
  if (native.empty() || native.front() != '/') {
    std::error_code ignored;
    const std::string cwd = std::filesystem::current_path(ignored).string();
    // The root already ends in a slash: "/" and "a" give "/a".
    if (!cwd.empty()) native = cwd + (cwd.back() == '/' ? "" : "/") + native;
  }
  return QString::fromStdString(native);
}

}  // namespace qvx
