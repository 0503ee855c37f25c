#include "marvik/res/qcodepage.h"

#include "marvik/res/resourceids.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The core's code page 932 bytes and the program's UTF-8 texts reach a widget as the same
// characters: the string table's half-width "ﾚﾃﾞｨ" is what the same word in code page 932 gives.
TEST(WidgetTextTest, Cp932AndUtf8GiveTheSameCharacters) {
  const struct {
    const char* name;
    QString shown;
    QString expected;
  } cases[] = {
      {"kanji from code page 932", res::FromCp932("\x93\xfa\x95\x74"), QStringLiteral("日付")},
      {"half-width kana from code page 932", res::FromCp932("\xda\xc3\xde\xa8"), res::LoadText(res::IDS_IDLE)},
      {"a lead byte without its second byte", res::FromCp932("a\x81"), QStringLiteral("a\uFFFD")},
      {"bytes that stop at a NUL are still counted", res::FromCp932(std::string("a\0b", 3)),
       QString::fromUtf16(u"a\0b", 3)},
      {"a UTF-8 literal", res::Tr("お知らせ"), QStringLiteral("お知らせ")},
      {"a UTF-8 string", res::Tr(std::string("設定")), QStringLiteral("設定")},
      {"a string table entry", res::LoadText(res::IDS_APP_NAME), QStringLiteral("marvik_m")},
      {"a prompt keeps both its parts", res::LoadText(res::ID_NOTICES), QStringLiteral("最新情報をチェックする\nお知らせ")},
      {"an id the table lacks", res::LoadText(res::IDOK), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.shown, c.expected);
  }
}

TEST(WidgetTextTest, Cp932SurvivesTheWayBack) {
  for (const std::string bytes : {"\x93\xfa\x95\x74", "\xda\xc3\xde\xa8", "http://a/b?c=1", ""}) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(res::ToCp932(res::FromCp932(bytes)), bytes);
  }
}

}  // namespace
