#pragma once

#include "marvik/platform/codepage.h"
#include "marvik/res/stringtable.h"

#include <QString>
#include <string>
#include <string_view>

// Where text meets a widget: the one place that turns the core's code page 932 text and the
// program's own UTF-8 texts into a QString, and back.
namespace res {

// Code page 932 text of the core (pages, info.dat, data.ini); bytes without a character become
// U+FFFD.
inline QString FromCp932(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  const size_t length = marvik::Cp932ToUtf16(bytes, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(length));
  return text;
}
inline std::string ToCp932(const QString& text) { return marvik::Utf8ToCp932(text.toStdString()); }
// The program's own texts (literals, the string table, dialog templates) are UTF-8.
inline QString Tr(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Tr(const std::string& utf8) { return QString::fromStdString(utf8); }
// The string table's text of `id`, "" when there is none.
inline QString LoadText(int id) { return Tr(LoadString(id)); }

}  // namespace res
