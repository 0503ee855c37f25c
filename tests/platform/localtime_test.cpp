/*
 * Checks the conversion between local calendar fields and seconds in UTC, and the formatting of
 * such times. The results depend on the TZ variable of the whole process, so the fixture chooses a
 * zone before each test and restores the earlier one afterwards. A test that needs another zone
 * switches it before its first conversion.
 */
#include "marvik/platform/localtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using marvik::CTime;

// Runs each test in a given time zone. POSIX zone strings need no time zone database.
class LocalTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_previous = tz;
    // POSIX zone strings count westwards, so "JST-9" is nine hours ahead of UTC.
    UseZone("JST-9");
  }
  void TearDown() override {
    if (m_previous) {
      ::setenv("TZ", m_previous->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // tzset makes the C library read TZ again; without it a conversion could still use the previous
  // zone.
  static void UseZone(const char* tz) {
    ::setenv("TZ", tz, 1);
    ::tzset();
  }

 private:
  // Empty when TZ was not set, so that TearDown removes the variable instead of leaving an empty
  // one.
  std::optional<std::string> m_previous;
};

void ExpectFields(const marvik::LocalDateTime& t, int year, int month, int day, int hour, int minute, int second) {
  EXPECT_EQ(t.year, year);
  EXPECT_EQ(t.month, month);
  EXPECT_EQ(t.day, day);
  EXPECT_EQ(t.hour, hour);
  EXPECT_EQ(t.minute, minute);
  EXPECT_EQ(t.second, second);
}

TEST_F(LocalTimeTest, LocalFieldsToSecondsAndBack) {
  const struct {
    const char* name;
    const char* tz;
    int year, month, day, hour, minute;
    CTime utc;
  } cases[] = {
      {"Japan", "JST-9", 2002, 5, 22, 15, 4, 1022047440},            // 06:04 UTC
      {"after January 2038", "JST-9", 2040, 1, 1, 0, 0, 2208956400},  // beyond 32 bits
      {"summer time", "CET-1CEST,M3.5.0,M10.5.0/3", 2002, 7, 1, 12, 0, 1025517600},
      {"winter time", "CET-1CEST,M3.5.0,M10.5.0/3", 2002, 1, 15, 12, 0, 1011092400},
  };
  // The two CET rows show the summer time shift: noon is 10:00 UTC in July but 11:00 UTC in
  // January. Converting back must give the same fields.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseZone(c.tz);
    const CTime t = marvik::MakeLocalTime(c.year, c.month, c.day, c.hour, c.minute, 0);
    EXPECT_EQ(t, c.utc);
    ExpectFields(marvik::ToLocalDateTime(t), c.year, c.month, c.day, c.hour, c.minute, 0);
  }
}

TEST_F(LocalTimeTest, OutOfRangeFieldsAreNormalised) {
  EXPECT_EQ(marvik::MakeLocalTime(2002, 13, 1, 0, 0, 0), marvik::MakeLocalTime(2003, 1, 1, 0, 0, 0));
  ExpectFields(marvik::ToLocalDateTime(marvik::MakeLocalTime(2002, 13, 1, 0, 0, 0)), 2003, 1, 1, 0, 0, 0);
  // February 29 becomes March 1 in 2002, and 24:60 adds a day and an hour, which gives March 2,
  // 01:00.
  ExpectFields(marvik::ToLocalDateTime(marvik::MakeLocalTime(2002, 2, 29, 24, 60, 0)), 2002, 3, 2, 1, 0, 0);
  // Day 0 is the day before the first of the month.
  ExpectFields(marvik::ToLocalDateTime(marvik::MakeLocalTime(2002, 3, 0, 0, 0, 0)), 2002, 2, 28, 0, 0, 0);
}

// The literals are split after the hex escapes, since an escape would otherwise take in the digits
// that follow it.
TEST_F(LocalTimeTest, FormatPassesCodePage932TextThrough) {
  const CTime t = marvik::MakeLocalTime(2002, 5, 22, 15, 4, 0);
  // "%Y年%m月%d日" in code page 932.
  EXPECT_EQ(marvik::FormatLocalTime(t, "%Y\x94\x4e%m\x8c\x8e%d\x93\xfa"), "2002\x94\x4e" "05\x8c\x8e" "22\x93\xfa");
  EXPECT_EQ(marvik::FormatLocalTime(t, "%m/%d %H:%M"), "05/22 15:04");
  EXPECT_EQ(marvik::FormatLocalTime(marvik::MakeLocalTime(2040, 1, 1, 0, 0, 0), "%Y-%m-%d"), "2040-01-01");
}

TEST_F(LocalTimeTest, FormatResultLongerThanTheLimitIsEmpty) {
  const CTime t = marvik::MakeLocalTime(2002, 5, 22, 15, 4, 0);
  // The default limit is 127 bytes: 123 + 4 just fits, 124 + 4 does not. A result that is too long
  // is dropped whole, not cut.
  EXPECT_EQ(marvik::FormatLocalTime(t, std::string(123, 'x') + "%Y"), std::string(123, 'x') + "2002");
  EXPECT_EQ(marvik::FormatLocalTime(t, std::string(124, 'x') + "%Y"), "");
  // The limit is inclusive: "200205" has six bytes and passes with 6, but not with 5.
  EXPECT_EQ(marvik::FormatLocalTime(t, "%Y%m", 6), "200205");
  EXPECT_EQ(marvik::FormatLocalTime(t, "%Y%m", 5), "");
  EXPECT_EQ(marvik::FormatLocalTime(t, ""), "");
}

}  // namespace
