/*
 * Checks how a suggested file name and a MIME type become a single name to save under. A table of
 * cases runs through one parameterized test, which compares each result exactly and then feeds it
 * back in. Separate length checks build their inputs and expected results around
 * kMaxDownloadNameBytes, which counts UTF-8 bytes rather than characters.
 */
#include "marvik/util/downloadname.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using marvik::kMaxDownloadNameBytes;
using marvik::SafeDownloadName;

struct NameCase {
  const char* name;
  // A std::string because one case holds a NUL: "evil\0.txt" is built with its length, 9, where a
  // plain C string would end at "evil".
  std::string suggested;
  // Shows in the expected name only when nothing usable is left of the suggestion: "" with
  // application/zip gives "download.zip", while an empty or unknown type gives a bare "download".
  const char* mimeType;
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NameCase; without it a failure would print the raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class DownloadNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(DownloadNameTest, GivesOnePlainName) {
  const NameCase& c = GetParam();
  const std::string safe = SafeDownloadName(c.suggested, c.mimeType);
  EXPECT_EQ(safe, c.expected);
  // Cleaning must be stable: a name that has been through once comes back unchanged with the same
  // type.
  EXPECT_EQ(SafeDownloadName(safe, c.mimeType), safe);
}

// What a hostile or careless site might suggest, and the name offered instead.
INSTANTIATE_TEST_SUITE_P(
    Names, DownloadNameTest,
    testing::Values(
        NameCase{"Plain", "report.pdf", "application/pdf", "report.pdf"},
        NameCase{"Japanese", "報告書 2024.txt", "text/plain", "報告書 2024.txt"},
        NameCase{"ClimbsOut", "../.config/autostart/evil.desktop", "", "evil.desktop"},
        NameCase{"ClimbsFar", "../../../x.txt", "", "x.txt"},
        NameCase{"Absolute", "/etc/passwd", "", "passwd"},
        NameCase{"BackslashPath", "..\\..\\Start Menu\\run.bat", "", "run.bat"},
        NameCase{"MixedSeparators", "a\\b/c\\d.bin", "", "d.bin"},
        NameCase{"TrailingSeparator", "folder/", "text/html", "download.html"},
        NameCase{"ControlCharacters", std::string("a\x01" "b\tc\nd\x7F" "e.txt", 13), "", "abcde.txt"},
        NameCase{"NulInside", std::string("evil\0.txt", 9), "", "evil.txt"},
        NameCase{"C1Controls", "a\xC2\x80" "b\xC2\x9F" "c", "", "abc"},
        NameCase{"ReadsBackwards", "photo\xE2\x80\xAEgpj.exe", "", "photogpj.exe"},
        NameCase{"InvalidUtf8", "a\xFF" "b\xC0\xAF" "c\xED\xA0\x80" "d\xE3\x81", "", "abcd"},
        NameCase{"Dot", ".", "text/plain", "download.txt"},
        NameCase{"DotDot", "..", "", "download"},
        NameCase{"OnlyDots", "......", "image/png", "download.png"},
        NameCase{"Empty", "", "application/zip", "download.zip"},
        NameCase{"OnlyControls", "\x01\x02\x1F", "image/jpeg", "download.jpg"},
        NameCase{"Hidden", ".bashrc", "", "bashrc"},
        NameCase{"HiddenAfterControl", "\x01..profile", "", "profile"},
        NameCase{"DotsAndSpacesAround", " . name.txt. . ", "", "name.txt"},
        NameCase{"TypeWithParameters", "", "Text/HTML; charset=utf-8", "download.html"},
        NameCase{"OctetStream", "", "application/octet-stream", "download"},
        NameCase{"UnknownType", "", "application/x-unknown", "download"}));

// A long name is cut to the limit, keeps its extension and never ends in half a character.
TEST(DownloadNameLengthTest, CutsAtACharacterAndKeepsTheExtension) {
  // The 404 bytes exceed the limit, and the four of ".tar" count towards it, so only the run of
  // 'a' is shortened.
  const std::string ascii = SafeDownloadName(std::string(400, 'a') + ".tar", "");
  EXPECT_EQ(ascii, std::string(kMaxDownloadNameBytes - 4, 'a') + ".tar");

  std::string kana;
  for (int i = 0; i < 150; ++i) kana += "あ";  // 3 bytes each
  const std::string cut = SafeDownloadName(kana + ".txt", "");
  EXPECT_LE(cut.size(), kMaxDownloadNameBytes);
  // Integer division rounds the room before ".txt" down to whole characters: 100 bytes would hold
  // 33 of them, or 99 bytes.
  EXPECT_EQ(cut.size(), (kMaxDownloadNameBytes - 4) / 3 * 3 + 4);
  EXPECT_EQ(cut.substr(cut.size() - 4), ".txt");
  EXPECT_EQ(cut.substr(0, 3), "あ");

  // A "dot" far from the end starts no extension; the name is simply cut.
  const std::string tail = SafeDownloadName("a." + std::string(400, 'b'), "");
  EXPECT_EQ(tail, "a." + std::string(kMaxDownloadNameBytes - 2, 'b'));
  // A cut that would end in dots or spaces loses them.
  const std::string spaced = SafeDownloadName(std::string(kMaxDownloadNameBytes - 1, 'x') + "  yyyy", "");
  // The cut at the limit keeps one of the two spaces, and trimming it leaves the name one byte
  // short of the limit.
  EXPECT_EQ(spaced, std::string(kMaxDownloadNameBytes - 1, 'x'));
}

}  // namespace
