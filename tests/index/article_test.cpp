/*
 * Checks how an article turns its date key into a local time, what its getters report for empty
 * fields, and how zeros are added to a title while the other fields stay. The date tests set a
 * key, then compare the stored text and the computed time separately, because a failed parse
 * changes one and not the other.
 */
#include "marvik/index/article.h"
#include "marvik/platform/localtime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

// Fixes the local time zone so that expected moments are the same on every machine.
class ArticleTest : public ::testing::Test {
 protected:
  // A POSIX zone string counts hours west of Greenwich, so JST-9 means UTC+9, here without summer
  // time. tzset makes the C library take up the changed variable.
  void SetUp() override {
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
  }
};

// A full key is YYYYMM-DDhhmm, 13 bytes: 200205-221504 is 22 May 2002, 15:04. The keys of other
// lengths below are still accepted with result 0, but leave the time at 0.
struct DateCase {
  const char* name;
  const char* key;
  int result;
  // Expected local time, or year 0 for "time stays 0".
  int year, month, day, hour, minute;
};

TEST_F(ArticleTest, SetDateParsesKeysAsMktimeDoes) {
  const DateCase cases[] = {
      {"plain key", "200205-221504", 0, 2002, 5, 22, 15, 4},
      {"month 13 is January next year", "200213-011200", 0, 2003, 1, 1, 12, 0},
      {"minute 60 is the next hour", "200205-221560", 0, 2002, 5, 22, 16, 0},
      {"after January 2038", "204001-150930", 0, 2040, 1, 15, 9, 30},
      {"far after 2038", "210612-311159", 0, 2106, 12, 31, 11, 59},
      {"separator byte is not looked at", "200205x221504", 0, 2002, 5, 22, 15, 4},
      {"day 00 fails", "200205-001504", -1, 0, 0, 0, 0, 0},
      {"empty key", "", 0, 0, 0, 0, 0, 0},
      {"10 bytes", "2002-05-22", 0, 0, 0, 0, 0, 0},
      {"14 bytes", "200205-2215040", 0, 0, 0, 0, 0, 0},
      {"non-digits give 0 day", "200205-ab1504", -1, 0, 0, 0, 0, 0},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    CArticle article;
    EXPECT_EQ(article.SetDate(c.key), c.result);
    std::string stored;
    // GetDate returns -1 for an empty field, so the text is read back only for keys that have
    // some.
    if (*c.key != '\0') {
      ASSERT_EQ(article.GetDate(stored), 0);
      EXPECT_EQ(stored, c.key);
    }
    const marvik::CTime expected =
        c.year == 0 ? 0 : marvik::MakeLocalTime(c.year, c.month, c.day, c.hour, c.minute, 0);
    EXPECT_EQ(article.GetTime(), expected);
    // Converting back compares with the table's own numbers, so an error common to SetDate and
    // MakeLocalTime can still show.
    if (c.year != 0) {
      const marvik::LocalDateTime local = marvik::ToLocalDateTime(article.GetTime());
      EXPECT_EQ(local.year, c.year);
      EXPECT_EQ(local.month, c.month);
      EXPECT_EQ(local.day, c.day);
      EXPECT_EQ(local.hour, c.hour);
      EXPECT_EQ(local.minute, c.minute);
    }
  }
}

TEST_F(ArticleTest, TimeIsSixtyFourBitsWide) {
  CArticle article;
  // In UTC+9 this key is 2038-01-19 15:00 UTC, or 2147526000 seconds, 42353 beyond the largest
  // signed 32-bit value.
  article.SetDate("203801-200000");  // after 2038-01-19 03:14:07 UTC
  EXPECT_GT(article.GetTime(), static_cast<marvik::CTime>(INT32_MAX));
}

TEST_F(ArticleTest, FailedSetDateKeepsEarlierTime) {
  CArticle article;
  article.SetDate("200205-221504");
  const marvik::CTime before = article.GetTime();
  // Day 00 fails, yet the new text replaces the old key while the time still belongs to the
  // earlier one.
  EXPECT_EQ(article.SetDate("200205-001504"), -1);
  EXPECT_EQ(article.GetTime(), before);
  std::string key;
  article.GetDate(key);
  EXPECT_EQ(key, "200205-001504");
}

TEST_F(ArticleTest, EmptyFieldsReportMinusOneAndLeaveOutputAlone) {
  CArticle article;
  using Getter = int (CArticle::*)(std::string&) const;
  for (Getter getter : {&CArticle::GetUrl, &CArticle::GetSource, &CArticle::GetTitle, &CArticle::GetDate}) {
    std::string out = "untouched";
    EXPECT_EQ((article.*getter)(out), -1);
    EXPECT_EQ(out, "untouched");
  }
  article.SetTitle("t");
  article.SetSource("s");
  article.SetUrl("http://u/");
  std::string out;
  EXPECT_EQ(article.GetTitle(out), 0);
  EXPECT_EQ(out, "t");
  EXPECT_EQ(article.GetSource(out), 0);
  EXPECT_EQ(out, "s");
  EXPECT_EQ(article.GetUrl(out), 0);
  EXPECT_EQ(out, "http://u/");
}

}  // namespace

namespace {

TEST_F(ArticleTest, AppendZerosToTitleKeepsTheOtherFields) {
  const struct {
    const char *name, *date, *source, *title, *url;
    size_t zeros;
    const char* expected;
  } cases[] = {
      {"all fields", "200205-221504", "S", "t", "http://u/", 3, "t000"},
      {"empty title", "200205-221504", "S", "", "http://u/", 1, "0"},
      {"title ending in 0", "", "", "v10", "http://u/", 2, "v1000"},
      {"only a title", "", "", "t", "", 1, "t0"},
      {"nothing at all", "", "", "", "", 2, "00"},
      {"no zeros", "k", "S", "t", "http://u/", 0, "t"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CArticle article;
    article.SetTexts(c.date, c.source, c.title, c.url);
    article.ParseDate();
    // Read after ParseDate and before the zeros, so the final check shows that appending leaves
    // the time alone.
    const marvik::CTime time = article.GetTime();
    article.AppendZerosToTitle(c.zeros);
    EXPECT_EQ(article.Date(), c.date);
    EXPECT_EQ(article.Source(), c.source);
    EXPECT_EQ(article.Title(), c.expected);
    EXPECT_EQ(article.Url(), c.url);
    EXPECT_EQ(article.GetTime(), time);
  }
}

}  // namespace
