#include "marvik/platform/localtime.h"

#include "marvik/platform/codepage.h"

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cwchar>
#include <locale.h>
#include <string_view>

namespace marvik {

CTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm fields{};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = -1;
  return static_cast<CTime>(std::mktime(&fields));
}

LocalDateTime ToLocalDateTime(CTime time) {
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm fields{};
  localtime_r(&t, &fields);
  return {fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday,
          fields.tm_hour,        fields.tm_min,     fields.tm_sec};
}

namespace {

// The length of the conversion at the start of `rest` ("%", then glibc's flags, a width, an E
// or O modifier and the letter); the rest of the format when it ends inside one.
size_t ConversionLength(std::string_view rest) {
  size_t i = 1;
  while (i < rest.size() && std::string_view("_-0^#").find(rest[i]) != std::string_view::npos) ++i;
  while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
  if (i < rest.size() && (rest[i] == 'E' || rest[i] == 'O')) ++i;
  return i < rest.size() ? i + 1 : rest.size();
}

// The C locale, for conversions whose text in the process's locale has no code page 932 form.
locale_t CLocale() {
  static const locale_t locale = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return locale;
}

// Appends one conversion (`conversion`) of `fields` in code page 932 when it fits in `room` bytes.
// Wide output asks nothing of the locale's encoding: glibc keeps every name in wide form too.
// A leading space tells an empty conversion (%p in many locales) from one that does not fit.
bool AppendConversion(const std::tm& fields, std::string_view conversion, size_t room, std::string& out) {
  std::wstring format = L" ";
  for (const char c : conversion) format.push_back(static_cast<unsigned char>(c));
  // Every character is at least one byte of code page 932, so `room` characters are enough.
  std::wstring wide(room + 2, L'\0');
  const size_t n = std::wcsftime(wide.data(), wide.size(), format.c_str(), &fields);
  if (n == 0) return false;
  if (WideToCp932(std::wstring_view(wide.data() + 1, n - 1), out)) return true;
  std::string narrow(room + 2, '\0');
  const std::string narrowFormat = " " + std::string(conversion);
  const size_t m = ::strftime_l(narrow.data(), narrow.size(), narrowFormat.c_str(), &fields, CLocale());
  if (m == 0) return false;
  out.append(Utf8ToCp932(std::string_view(narrow.data() + 1, m - 1)));
  return true;
}

}  // namespace

std::string FormatLocalTime(CTime time, const std::string& format, size_t maxBytes) {
  if (format.empty()) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm fields{};
  localtime_r(&t, &fields);
  // "%" (0x25) is never the second byte of a code page 932 character, so every "%" starts a
  // conversion and the bytes between conversions are copied as they are. Like strftime, the
  // format ends at its first NUL.
  const std::string_view rest(format.c_str());
  std::string out;
  for (size_t at = 0; at < rest.size();) {
    const size_t percent = std::min(rest.find('%', at), rest.size());
    out.append(rest.substr(at, percent - at));
    if (out.size() > maxBytes) return {};
    if (percent == rest.size()) break;
    const size_t length = ConversionLength(rest.substr(percent));
    if (!AppendConversion(fields, rest.substr(percent, length), maxBytes - out.size(), out)) return {};
    if (out.size() > maxBytes) return {};
    at = percent + length;
  }
  return out;
}

}  // namespace marvik
