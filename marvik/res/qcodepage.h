#pragma once

#include "marvik/platform/codepage.h"

#include <QString>
#include <string>

// Where code page 932 text of the core meets a widget, and back.
namespace res {

inline QString FromCp932(const std::string& bytes) { return QString::fromStdString(marvik::Cp932ToUtf8(bytes)); }
inline std::string ToCp932(const QString& text) { return marvik::Utf8ToCp932(text.toStdString()); }
// The program's own texts are UTF-8 literals.
inline QString Tr(const char* utf8) { return QString::fromUtf8(utf8); }
inline QString Tr(const std::string& utf8) { return QString::fromStdString(utf8); }

}  // namespace res
