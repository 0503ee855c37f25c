/*
 * Runs CIniFile against real files in temporary folders. The read cases compare one looked-up
 * value with the expected text. The write cases make one change and compare the whole file byte
 * for byte, so a stray edit to another line shows up as well. Each table case gets its own folder
 * and its own CIniFile, so neither a file nor an object's state passes from one case to the next.
 */
#include "marvik/settings/inifile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

TEST(IniFileTest, DefaultPathIsDataIniInTheDataFolder) {
  marvik::test::CScopedDataDir dataDir;
  CIniFile ini;
  EXPECT_EQ(ini.GetIniPath(), dataDir.File("data.ini"));

  // A path set later replaces the default one: the write lands in the other folder, and the file
  // in the data folder gains nothing from it.
  marvik::test::CTempDir other;
  ini.SetIniPath(other.File("data.ini"));
  ASSERT_EQ(ini.WriteString("Main", "ZelURL", "x/"), 0);
  EXPECT_EQ(ReadFileBytes(other.File("data.ini")), "[Main]\r\nZelURL=x/\r\n");
  EXPECT_EQ(ReadFileBytes(dataDir.File("data.ini")), "");
}

// With std::nullopt in `file` the case runs without any data.ini, which is not the same as an
// empty one.
struct ReadCase {
  const char* name;
  std::optional<std::string> file;
  const char* section;
  const char* key;
  std::string expected;
};

// A missing file, section or key gives an empty string and no error. The search stays in the first
// section of the given name: with [Main], [Tree] and a second [Main] holding ZelURL=2, the result
// is empty, not 2. The length limit counts bytes: 260 times 'a' plus 'b' is 261 bytes and comes
// back as 259.
TEST(IniFileTest, ReadString) {
  const ReadCase cases[] = {
      {"missing file", std::nullopt, "Main", "ZelURL", ""},
      {"missing section", "[Tree]\r\nZelURL=x\r\n", "Main", "ZelURL", ""},
      {"missing key", "[Main]\r\nHomeURL=x\r\n", "Main", "ZelURL", ""},
      {"plain", "[Main]\r\nZelURL=http://a/\r\n", "Main", "ZelURL", "http://a/"},
      {"names ignore ASCII case", "[MAIN]\r\nzelurl=x\r\n", "Main", "ZelURL", "x"},
      {"blanks around names and value", "  [ Main ]\r\n \tZelURL \t= \t a b \t\r\n", "Main", "ZelURL", "a b"},
      {"LF line ends, no final line end", "[Tree]\nTreeView=Date\n[Main]\nZelURL=x", "Main", "ZelURL", "x"},
      {"key of a later section is not taken", "[Main]\r\n[Tree]\r\nZelURL=x\r\n", "Main", "ZelURL", ""},
      {"key before any section is not read", "ZelURL=x\r\n[Main]\r\n", "Main", "ZelURL", ""},
      {"commented key is not read", "[Main]\r\n;ZelURL=x\r\n", "Main", "ZelURL", ""},
      {"first duplicate key wins", "[Main]\r\nZelURL=1\r\nZelURL=2\r\n", "Main", "ZelURL", "1"},
      {"first duplicate section wins", "[Main]\r\n[Tree]\r\n[Main]\r\nZelURL=2\r\n", "Main", "ZelURL", ""},
      {"value keeps '=' and ';'", "[Main]\r\nZelURL=a=b ;c\r\n", "Main", "ZelURL", "a=b ;c"},
      {"quotes are kept", "[Main]\r\nZelURL=\"x\"\r\n", "Main", "ZelURL", "\"x\""},
      {"code page 932 bytes pass unchanged", "[Main]\r\nZelURL=\x83\x5c\x95\x5c\r\n", "Main", "ZelURL",
       "\x83\x5c\x95\x5c"},
      {"259 bytes are kept", "[Main]\r\nZelURL=" + std::string(259, 'a') + "\r\n", "Main", "ZelURL",
       std::string(259, 'a')},
      {"longer values are cut to 259 bytes", "[Main]\r\nZelURL=" + std::string(260, 'a') + "b\r\n", "Main",
       "ZelURL", std::string(259, 'a')},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    marvik::test::CTempDir dir;
    const std::string path = dir.File("data.ini");
    if (c.file) {
      ASSERT_TRUE(WriteFileBytes(path, *c.file));
    }
    EXPECT_EQ(CIniFile(path).ReadString(c.section, c.key), c.expected);
  }
}

// `after` is the complete file expected once the write is done, not just the changed line.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;
  const char* section;
  const char* key;
  const char* value;
  std::string after;
};

// A new key goes behind the last non-blank line of its section, so blank lines that separate it
// from the next section stay where they are. Rewriting a key keeps the text up to the value and
// replaces the rest of the line: " zelurl = old " becomes " zelurl = new", without the trailing
// blank.
TEST(IniFileTest, WriteStringChangesOnlyItsValue) {
  // In the last case, UserAgent in [Other] and the commented one in [Web] do not count as the key,
  // so a new line is added. It follows "last", which first gets the line end it lacked; the line
  // of blanks before "last" is inside the section and keeps its blanks.
  const WriteCase cases[] = {
      {"creates the file", std::nullopt, "Main", "ZelURL", "http://a/", "[Main]\r\nZelURL=http://a/\r\n"},
      {"new section goes at the end", "[Main]\r\nZelURL=x\r\n", "Tree", "TreeView", "Date",
       "[Main]\r\nZelURL=x\r\n[Tree]\r\nTreeView=Date\r\n"},
      {"new section after trailing blank lines", "[Main]\r\nZelURL=x\r\n\r\n", "Tree", "TreeView", "Date",
       "[Main]\r\nZelURL=x\r\n\r\n[Tree]\r\nTreeView=Date\r\n"},
      {"new key at the end of its section, before the blank lines closing it",
       "[Main]\r\nZelURL=x\r\n\r\n[Tree]\r\nTreeView=Date\r\n", "Main", "home", "IE_Setting",
       "[Main]\r\nZelURL=x\r\nhome=IE_Setting\r\n\r\n[Tree]\r\nTreeView=Date\r\n"},
      {"new key in an empty section", "[Main]\r\n\r\n[Tree]\r\n", "Main", "home", "",
       "[Main]\r\nhome=\r\n\r\n[Tree]\r\n"},
      {"existing key rewritten in place", "[Main]\r\nZelURL=old\r\nhome=IE_Setting\r\n", "Main", "ZelURL", "new",
       "[Main]\r\nZelURL=new\r\nhome=IE_Setting\r\n"},
      {"names ignore case; the file's spelling and blanks stay", "[MAIN]\r\n zelurl = old \r\n", "Main", "ZelURL",
       "new", "[MAIN]\r\n zelurl = new\r\n"},
      {"first duplicate key is rewritten", "[Main]\r\nZelURL=1\r\nZelURL=2\r\n", "Main", "ZelURL", "9",
       "[Main]\r\nZelURL=9\r\nZelURL=2\r\n"},
      {"first duplicate section gets the new key", "[Main]\r\nhome=x\r\n[Tree]\r\n[Main]\r\n", "Main", "ZelURL",
       "9", "[Main]\r\nhome=x\r\nZelURL=9\r\n[Tree]\r\n[Main]\r\n"},
      {"value is written verbatim", "[Main]\r\n", "Main", "ZelURL", " a=b ;\"c\"\x83\x5c",
       "[Main]\r\nZelURL= a=b ;\"c\"\x83\x5c\r\n"},
      {"other lines are kept; LF ends become CR LF; final line end added",
       "; written by hand\n\n[Other]\nfoo = bar\nno equals sign\r\nUserAgent=kept\n[Web]\r\n;UserAgent=old\n"
       "unknown=1\n  \t\nlast",
       "Web", "UserAgent", "agent",
       "; written by hand\r\n\r\n[Other]\r\nfoo = bar\r\nno equals sign\r\nUserAgent=kept\r\n[Web]\r\n"
       ";UserAgent=old\r\nunknown=1\r\n  \t\r\nlast\r\nUserAgent=agent\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    marvik::test::CTempDir dir;
    const std::string path = dir.File("data.ini");
    if (c.before) {
      ASSERT_TRUE(WriteFileBytes(path, *c.before));
    }
    CIniFile ini(path);
    // A failed write ends the whole test, including the remaining cases, because ASSERT returns
    // from the test body.
    ASSERT_EQ(ini.WriteString(c.section, c.key, c.value), 0);
    EXPECT_EQ(ReadFileBytes(path), c.after);
  }
}

}  // namespace
