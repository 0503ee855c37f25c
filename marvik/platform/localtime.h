#pragma once

#include <cstdint>
#include <string>

namespace marvik {

// A point in time: seconds since 1970-01-01 00:00:00 UTC, 64 bits wide so that dates after
// January 2038 work. 0 means "no time".
using CTime = std::int64_t;

// The local time year-month-day hour:minute:second as mktime gives it: out-of-range fields are
// normalised (month 13 is January of the next year), daylight saving is left to the system
// (tm_isdst = -1). Returns -1 for a moment mktime cannot represent.
CTime MakeLocalTime(int year, int month, int day, int hour, int minute, int second);

// The calendar fields of `time` in local time.
struct LocalDateTime {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
};
LocalDateTime ToLocalDateTime(CTime time);

// `time` in local time formatted by strftime conventions, as code page 932 text. Each conversion
// gives the text of the process's LC_TIME locale ("%a" is "水" under ja_JP.UTF-8, whatever that
// locale's encoding), converted to code page 932; a conversion whose text holds a character the
// code page lacks ("März", a Korean weekday) gives the C locale's text instead, so nothing turns
// into question marks. Bytes of `format` that are not conversions pass through unchanged, so
// code page 932 text in the format ("%m月%d日") survives. Returns "" when the result would be
// longer than `maxBytes` or is empty.
std::string FormatLocalTime(CTime time, const std::string& format, size_t maxBytes = 127);

}  // namespace marvik
