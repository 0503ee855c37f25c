#include "marvik/platform/localtime.h"

#include <ctime>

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

std::string FormatLocalTime(CTime time, const std::string& format, size_t maxBytes) {
  if (format.empty()) return {};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm fields{};
  localtime_r(&t, &fields);
  std::string buffer(maxBytes + 1, '\0');
  const size_t n = std::strftime(buffer.data(), buffer.size(), format.c_str(), &fields);
  buffer.resize(n);
  return buffer;
}

}  // namespace marvik
