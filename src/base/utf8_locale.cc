/*
 * Judges each setlocale attempt by the codeset nl_langinfo then reports, because a locale can be
 * set successfully and still not be UTF-8.
 */
#include "base/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

namespace qvx {
namespace {

bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr && CodesetIsUtf8()) return true;
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return CodesetIsUtf8();
}

}  // namespace qvx
