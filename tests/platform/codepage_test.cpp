#include "marvik/platform/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// "トップページのダウンロードに失敗しました。" and a line mixing ASCII, half-width katakana
// ("ｶﾅ"), NEC specials ("①") and characters whose trail byte is "\" ("表示", "ソ").
struct RoundTripCase {
  const char* utf8;
  const char* cp932;
};
const RoundTripCase kJapanese[] = {
    {"トップページのダウンロードに失敗しました。",
     "\x83\x67\x83\x62\x83\x76\x83\x79\x81\x5B\x83\x57\x82\xCC\x83\x5F\x83\x45\x83\x93\x83\x8D\x81\x5B"
     "\x83\x68\x82\xC9\x8E\xB8\x94\x73\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x42"},
    {"ZelURL=表示ｶﾅ①ソ", "ZelURL=\x95\x5C\x8E\xA6\xB6\xC5\x87\x40\x83\x5C"},
    {"", ""},
};

TEST(CodePageTest, JapaneseTextRoundTrips) {
  for (const auto& c : kJapanese) {
    EXPECT_EQ(marvik::Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(marvik::Utf8ToCp932(c.utf8), c.cp932);
  }
}

// Each bad sequence becomes one U+FFFD and the text around it is kept.
TEST(CodePageTest, InvalidShiftJisBecomesReplacementCharacter) {
  const std::string r = kReplacement;
  const struct {
    const char* name;
    std::string cp932;
    std::string utf8;
  } cases[] = {
      {"truncated at end", "ok\x82", "ok" + r},
      {"lone trail-range byte", "a\x80" "b", "a" + r + "b"},
      {"byte never used", "a\xFF" "b", "a" + r + "b"},
      {"unassigned pair", "a\x85\x40" "b\x82\xA0", "a" + r + "bあ"},
      {"lead byte before ASCII", "a\x82 b", "a" + r + " b"},
      {"lead byte before newline", "x\x82\nnext", "x" + r + "\nnext"},
      {"two bad bytes", "\xFF\xFF", r + r},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(marvik::Cp932ToUtf8(c.cp932), c.utf8) << c.name;
  }
}

TEST(CodePageTest, UnconvertibleUtf8BecomesQuestionMark) {
  EXPECT_EQ(marvik::Utf8ToCp932("a\xF0\x9F\x98\x80" "b"), "a?b");  // an emoji has no code page 932 form
  EXPECT_EQ(marvik::Utf8ToCp932("a\xC3" "b"), "a?b");              // truncated sequence
}

TEST(CodePageTest, LongTextConvertsCompletely) {
  // Longer than any internal chunk, so the conversion has to resume several times.
  std::string cp932;
  std::string utf8;
  for (int i = 0; i < 5000; ++i) {
    cp932 += "\x95\x5C\x8E\xA6 ";
    utf8 += "表示 ";
  }
  EXPECT_EQ(marvik::Cp932ToUtf8(cp932), utf8);
  EXPECT_EQ(marvik::Utf8ToCp932(utf8), cp932);
}

TEST(CodePageTest, LeadBytes) {
  for (int b : {0x81, 0x9F, 0xE0, 0xFC}) EXPECT_TRUE(marvik::IsCp932LeadByte(b)) << b;
  for (int b : {0x00, 0x5C, 0x80, 0xA0, 0xB6, 0xDF, 0xFD, 0xFF}) EXPECT_FALSE(marvik::IsCp932LeadByte(b)) << b;
}

// Wide text converts all or nothing: a character the code page lacks leaves `out` as it was.
TEST(CodePageTest, WideToCp932ConvertsOnlyWhatTheCodePageHolds) {
  const struct {
    const wchar_t* wide;
    bool converts;
    const char* cp932;
  } cases[] = {
      {L"Tue", true, "Tue"},
      {L"\x706B\x66DC\x65E5", true, "\x89\xce\x97\x6a\x93\xfa"},  // 火曜日
      {L"\xFF76\x2460", true, "\xb6\x87\x40"},                       // half-width ｶ, ①
      {L"M\x00E4r", false, ""},                                      // März's "ä"
      {L"\xC218", false, ""},                                        // a Hangul syllable
      {L"", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    std::string out = "kept:";
    EXPECT_EQ(marvik::WideToCp932(c.wide, out), c.converts);
    EXPECT_EQ(out, std::string("kept:") + c.cp932);
  }
}

}  // namespace

// The table-driven conversion to UTF-16 agrees with the iconv one, bad bytes included.
TEST(CodePageTest, Utf16TableMatchesTheUtf8Conversion) {
  const struct {
    const char* name;
    std::string cp932;
  } cases[] = {
      {"ASCII", "Orvantis 2026/12/22"},
      {"kana and kanji", "\x83\x41\x83\x8b\x83\x6f\x83\x43\x83\x67\x8a\xbf\x8e\x9a"},
      {"half-width katakana", "\xb1\xb2\xb3"},
      {"trail byte 0x5C", "\x83\x5c\x95\x5c"},
      {"lead byte at the end", "abc\x83"},
      {"lead byte before a blank", "a\x82 b"},
      {"NEC and IBM extensions", "\x87\x40\xed\x40\xfa\x40"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string expected;
    const std::string utf8 = marvik::Cp932ToUtf8(c.cp932);
    // Decode the UTF-8 by hand (the BMP only, which is all code page 932 reaches).
    for (size_t i = 0; i < utf8.size();) {
      const auto b = static_cast<unsigned char>(utf8[i]);
      if (b < 0x80) {
        expected.push_back(b);
        i += 1;
      } else if ((b & 0xE0) == 0xC0) {
        expected.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (utf8[i + 1] & 0x3F)));
        i += 2;
      } else {
        expected.push_back(static_cast<char16_t>(((b & 0x0F) << 12) | ((utf8[i + 1] & 0x3F) << 6) | (utf8[i + 2] & 0x3F)));
        i += 3;
      }
    }
    EXPECT_EQ(marvik::Cp932ToUtf16(c.cp932), expected);
  }
}
