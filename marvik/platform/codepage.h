#pragma once

#include <string>
#include <string_view>

namespace marvik {

// Conversions between code page 932 (Shift-JIS as Windows extends it) and UTF-8.
// Text from the index site, info.dat and data.ini stays in code page 932 inside the core;
// these are used only where such text meets a person (widgets, terminal output).
// A byte sequence that cannot be converted becomes U+FFFD (to UTF-8) or "?" (to 932);
// nothing else is lost, and the conversion never fails.
std::string Cp932ToUtf8(std::string_view cp932);
std::string Utf8ToCp932(std::string_view utf8);
// Text in the C library's wide characters (what wcsftime gives) to code page 932, all or
// nothing: false, with `out` unchanged, when a character has no form in the code page.
bool WideToCp932(std::wstring_view wide, std::string& out);
// Code page 932 straight to UTF-16 through a table built once (every character of the code
// page lies in the Basic Multilingual Plane); bytes without a character become U+FFFD.
// Much faster than Cp932ToUtf8 for the many short texts of a tree.
std::u16string Cp932ToUtf16(std::string_view cp932);
// The same into the caller's buffer of at least cp932.size() units; returns the units written.
size_t Cp932ToUtf16(std::string_view cp932, char16_t* out);

// True when byte `b` starts a double-byte character in code page 932.
constexpr bool IsCp932LeadByte(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

}  // namespace marvik
