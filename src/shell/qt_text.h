// Moving text between the core's UTF-16 strings and Qt's QString; both hold
// UTF-16 code units, so nothing is converted.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace qvx {

inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::u16string ToU16(const QString& text) { return text.toStdU16String(); }

}  // namespace qvx
