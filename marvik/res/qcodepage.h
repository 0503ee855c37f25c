#pragma once

#include "marvik/platform/codepage.h"

#include <QString>
#include <string>
#include <string_view>

// Where code page 932 text of the core meets a widget, and back.
namespace res {

inline QString FromCp932(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  const size_t length = marvik::Cp932ToUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(length));
  return text;
}
inline std::string ToCp932(const QString& text) { return marvik::Utf8ToCp932(text.toStdString()); }
// The program's own texts are UTF-8 literals.
inline QString Tr(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Tr(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace res
