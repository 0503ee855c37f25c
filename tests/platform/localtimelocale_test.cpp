// FormatLocalTime in real locales: the names a locale gives arrive as code page 932 text, and
// code page 932 text in the format stays as it is. The locales are made by
// scripts/ensure-locale.sh (the CTest fixture runs it); a test whose locale is missing skips.
#include "marvik/platform/codepage.h"
#include "marvik/platform/localtime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

using marvik::CTime;

// Each test runs in Japan's time zone and in the C locale unless it chooses another.
class LocaleTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) m_previousZone = tz;
    ::setenv("TZ", "JST-9", 1);
    ::tzset();
  }
  void TearDown() override {
    std::setlocale(LC_ALL, "C");
    if (m_previousZone) {
      ::setenv("TZ", m_previousZone->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // False when the locale is not installed.
  static bool UseLocale(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

 private:
  std::optional<std::string> m_previousZone;
};

#define USE_LOCALE_OR_SKIP(name)                                                                      \
  if (!UseLocale(name)) GTEST_SKIP() << "locale " << (name) << " is not installed; run "             \
                                        "scripts/ensure-locale.sh as root (needs the locales package)"

struct FormatCase {
  const char* format;  // UTF-8 here; given to FormatLocalTime in code page 932
  const char* label;   // UTF-8; expected in code page 932
};

void ExpectFormats(CTime time, const FormatCase* begin, const FormatCase* end) {
  for (const FormatCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->format);
    const std::string label = marvik::FormatLocalTime(time, marvik::Utf8ToCp932(c->format));
    EXPECT_EQ(marvik::Cp932ToUtf8(label), c->label);
    EXPECT_EQ(label, marvik::Utf8ToCp932(c->label));
  }
}

// Made after SetUp has chosen the zone.
CTime Tuesday() { return marvik::MakeLocalTime(2026, 12, 29, 15, 4, 0); }

TEST_F(LocaleTimeTest, JapaneseLocaleGivesJapaneseNamesInCodePage932) {
  USE_LOCALE_OR_SKIP("ja_JP.UTF-8");
  const FormatCase cases[] = {
      {"%m/%d(%a)", "12/29(火)"},
      {"%a", "火"},
      {"%A", "火曜日"},
      {"%b", "12月"},
      {"%B", "12月"},
      {"%p", "午後"},
      {"%c", "2026年12月29日 15時04分00秒"},
      {"%x", "2026年12月29日"},
      {"%X", "15時04分00秒"},
      {"%Y年%m月%d日(%A)", "2026年12月29日(火曜日)"},
      {"ｶﾅ%a①", "ｶﾅ火①"},
      {"%%%a%%", "%火%"},
  };
  ExpectFormats(Tuesday(), std::begin(cases), std::end(cases));
}

TEST_F(LocaleTimeTest, CLocaleGivesEnglishNamesAndKeepsJapaneseText) {
  USE_LOCALE_OR_SKIP("C.UTF-8");
  const FormatCase cases[] = {
      {"%m/%d(%a)", "12/29(Tue)"},
      {"%A %B %p", "Tuesday December PM"},
      {"%c", "Tue Dec 29 15:04:00 2026"},
      {"%x %X", "12/29/26 15:04:00"},
      {"%Y年%m月%d日", "2026年12月29日"},
  };
  ExpectFormats(Tuesday(), std::begin(cases), std::end(cases));
}

// A name with a character code page 932 lacks ("März") is given in the C locale's form instead
// of turning into "?"; names the code page holds stay the locale's own.
TEST_F(LocaleTimeTest, NamesWithoutACodePage932FormFallBackToTheCLocale) {
  USE_LOCALE_OR_SKIP("de_DE.UTF-8");
  const FormatCase cases[] = {
      {"%d. %B", "03. March"},
      {"%b", "Mar"},
      {"%A, %d.%m.", "Dienstag, 03.03."},
      {"%m月%d日(%a)", "03月03日(Di)"},
      {"%H%p", "15"},  // no AM/PM in German: the conversion is empty
  };
  ExpectFormats(marvik::MakeLocalTime(2026, 3, 3, 15, 4, 0), std::begin(cases), std::end(cases));
}

// The byte limit counts the code page 932 result: "火曜日" is six bytes there, nine in UTF-8.
TEST_F(LocaleTimeTest, LimitCountsCodePage932Bytes) {
  USE_LOCALE_OR_SKIP("ja_JP.UTF-8");
  EXPECT_EQ(marvik::Cp932ToUtf8(marvik::FormatLocalTime(Tuesday(), "%A", 6)), "火曜日");
  EXPECT_EQ(marvik::FormatLocalTime(Tuesday(), "%A", 5), "");
  EXPECT_EQ(marvik::FormatLocalTime(Tuesday(), std::string(121, 'x') + "%A"), std::string(121, 'x') + "\x89\xce\x97\x6a\x93\xfa");
  EXPECT_EQ(marvik::FormatLocalTime(Tuesday(), std::string(122, 'x') + "%A"), "");
}

}  // namespace
