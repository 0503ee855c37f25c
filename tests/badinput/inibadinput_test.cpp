// Damaged and unusual data.ini files, read and written through the settings store from real
// files: reading gives defined values, and a setter changes its own line and nothing else.
#include "marvik/settings/appsettings.h"
#include "marvik/settings/inifile.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <random>
#include <string>

namespace {

using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

constexpr size_t kMegabyte = 1024 * 1024;
// Built by count, since a NUL inside a plain literal would end the text when it is converted to
// std::string. The cases join it with + for the same reason.
const std::string kNul(1, '\0');
const std::string kBom = "\xEF\xBB\xBF";

// Random bytes on one line: no LF, and no '[' or '=' that could make it a section or a key.
std::string GarbageLine(size_t size, unsigned seed) {
  // std::mt19937 gives the same sequence for the same seed on every platform, so a failing case
  // can be repeated exactly.
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    c = static_cast<char>(random() & 0xff);
    // The byte is replaced, not dropped, so the line keeps its length of `size`. CR is let
    // through, so a garbage line may also hold lone CRs.
    if (c == '\n' || c == '[' || c == '=') c = '.';
  }
  return bytes;
}

// One damaged file and the text ReadString must return for it. An empty `expected` means that the
// key must not be found under Main at all.
struct ReadCase {
  const char* name;
  std::string file;
  std::string expected;  // the value of Main / ZelURL
};

TEST(IniBadInputTest, ReadingGivesDefinedValues) {
  // The last case shows how lines are split: without an LF the whole file is one line. It starts
  // with [Main] and so reads as a section line, and since text after ']' is ignored, the ZelURL=x
  // behind the CR is never seen as a key.
  const ReadCase cases[] = {
      {"binary bytes in the value pass unchanged", "[Main]\r\nZelURL=\x01\x7f\x80\xfe\xff\r\n", "\x01\x7f\x80\xfe\xff"},
      {"NUL bytes in the value are kept", "[Main]\r\nZelURL=a" + kNul + "b\r\n", "a" + kNul + "b"},
      {"a NUL in the key makes another key", "[Main]\r\nZel" + kNul + "URL=x\r\n", ""},
      {"a NUL in the section name makes another section", "[Ma" + kNul + "in]\r\nZelURL=x\r\n", ""},
      {"garbage lines around the key are skipped",
       GarbageLine(4096, 1) + "\r\n[Main]\r\n" + GarbageLine(4096, 2) + "\r\nZelURL=x\r\n" + GarbageLine(4096, 3),
       "x"},
      {"a 1 MB line before the key", "[Main]\r\n" + std::string(kMegabyte, 'a') + "\r\nZelURL=x\r\n", "x"},
      {"a 1 MB value is cut to 259 bytes", "[Main]\r\nZelURL=" + std::string(kMegabyte, 'v') + "\r\n",
       std::string(259, 'v')},
      {"a 1 MB key name is another key", "[Main]\r\n" + std::string(kMegabyte, 'k') + "=y\r\nZelURL=x\r\n", "x"},
      {"a million empty lines before the key", "[Main]" + std::string(1'000'000, '\n') + "ZelURL=x", "x"},
      {"a section line without ']'", "[Main\r\nZelURL=x\r\n", "x"},
      {"text after ']'", "[Main] ; note\r\nZelURL=x\r\n", "x"},
      {"an empty section name is another section", "[]\r\nZelURL=x\r\n", ""},
      {"a line with '=' but no key", "[Main]\r\n=y\r\nZelURL=x\r\n", "x"},
      {"a key before any section is not the section's", "ZelURL=early\r\n[Main]\r\nZelURL=x\r\n", "x"},
      {"the first copy of a section wins for a key in both", "[Main]\r\nZelURL=1\r\n[Main]\r\nZelURL=2\r\n", "1"},
      {"a UTF-8 byte order mark before the first section", kBom + "[Main]\r\nZelURL=x\r\n", "x"},
      {"CR CR LF line ends", "[Main]\r\r\nZelURL=x\r\r\n", "x"},
      {"a stray CR at the end of the file", "[Main]\r\nZelURL=x\r", "x"},
      {"LF line ends, no final line end", "[Main]\nZelURL=x", "x"},
      {"lone CR line ends make the file one section line", "[Main]\rZelURL=x\r", ""},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    // ASSERT leaves the test function, so a failed write also ends the remaining cases; the EXPECT
    // lines below let them go on.
    ASSERT_TRUE(WriteFileBytes(dir.File("data.ini"), c.file));
    // The reader is a temporary that is gone by the next statement, so the byte comparison there
    // would also catch a write made in its destructor.
    EXPECT_EQ(CIniFile(dir.File("data.ini")).ReadString("Main", "ZelURL"), c.expected);
    EXPECT_EQ(ReadFileBytes(dir.File("data.ini")), c.file) << "reading changed the file";
  }
}

// The typed getters on values that are not what they expect.
TEST(IniBadInputTest, TypedGettersOnDamagedValues) {
  // Unusable values have fixed results. TreeView gives 0 for "Date" but 2 for "Date" plus a NUL,
  // so the NUL counts as part of the word. Numbers stop at the first byte that is no digit: "12",
  // NUL, "34" gives 12 and "0x10" gives 0. The literal "\xff" "12\r\n" is in two pieces because a
  // hex escape takes in all hex digits that follow it.
  const struct {
    const char* name;
    std::string file;
    // Holds a lambda so that one table can drive different getters; each returns an int or a value
    // that converts to it.
    std::function<int(CAppSettings&)> get;
    int expected;
  } cases[] = {
      {"a word followed by a NUL is no word", "[Tree]\r\nTreeView=Date" + kNul + "\r\n",
       [](CAppSettings& s) { return s.GetTreeView(); }, 2},
      {"a word with a doubled line end is the word", "[Tree]\r\r\nTreeView=Date\r\r\n",
       [](CAppSettings& s) { return s.GetTreeView(); }, 0},
      {"enable followed by binary bytes is not enabled", "[Headline]\r\nAutoCheck=enable\xff\r\n",
       [](CAppSettings& s) { return s.GetAutoCheck(); }, 0},
      {"a number too large for int is clamped", "[WindowSize]\r\nTreeRight=99999999999999999999\r\n",
       [](CAppSettings& s) { return s.GetTreeRect().right; }, INT_MAX},
      {"a number too small for int is clamped", "[WindowSize]\r\nTreeRight=-99999999999999999999\r\n",
       [](CAppSettings& s) { return s.GetTreeRect().right; }, INT_MIN},
      {"hexadecimal is read as its leading 0", "[WindowSize]\r\nTreeRight=0x10\r\n",
       [](CAppSettings& s) { return s.GetTreeRect().right; }, 0},
      {"binary bytes are no number", "[WindowSize]\r\nTreeRight=\xff" "12\r\n",
       [](CAppSettings& s) { return s.GetTreeRect().right; }, 0},
      {"digits up to a NUL", "[WindowSize]\r\nTreeRight=12" + kNul + "34\r\n",
       [](CAppSettings& s) { return s.GetTreeRect().right; }, 12},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("data.ini"), c.file));
    CAppSettings settings(dir.File("data.ini"));
    EXPECT_EQ(c.get(settings), c.expected);
  }
}

// With `after` empty, the loop makes both files from `before` by filling in the "@". With `after`
// given, both texts are used as they stand and `before` needs no "@".
struct WriteCase {
  const char* name;
  std::string before;  // holds "@" where Main / ZelURL's value is, every line ended by CR LF
  std::string after;   // the same with the new value, unless the setter adds the key elsewhere
};

// Every case sets Main / ZelURL to "new"; every other byte of the file must stay.
TEST(IniBadInputTest, ASetterChangesOnlyItsOwnLine) {
  const std::string garbage = GarbageLine(4096, 4) + "\r\n";
  // Carries its own CR LF, so "HomeURL=" + huge is a complete line with a 1 MB value.
  const std::string huge = std::string(kMegabyte, 'h') + "\r\n";
  const WriteCase cases[] = {
      {"garbage lines everywhere", garbage + "[Main]\r\n" + garbage + "ZelURL=@\r\n" + garbage + "[Tree]\r\n" + garbage, ""},
      {"NUL bytes in other lines and values", "[Main]\r\n" + kNul + "\r\nhome=a" + kNul + "b\r\nZelURL=@\r\n[T" + kNul + "]\r\n",
       ""},
      {"1 MB lines and values", "[Main]\r\n" + huge + "HomeURL=" + huge + "ZelURL=@\r\n" + huge, ""},
      {"a UTF-8 byte order mark", kBom + "[Main]\r\nZelURL=@\r\n[Tree]\r\nTreeView=Date\r\n", ""},
      {"lone CRs inside lines", "[Main]\r\nhome=a\rb\r\nZelURL=@\r\n\r[x\r\n", ""},
      {"a key of the same name before any section", "ZelURL=early\r\n[Main]\r\nZelURL=@\r\n", ""},
      {"the key in two copies of the section", "[Main]\r\nZelURL=@\r\n[Main]\r\nZelURL=second\r\n", ""},
      {"the key only in the second copy of the section: the first gets it, the second stays",
       "[Main]\r\nhome=x\r\n[Tree]\r\n[Main]\r\nZelURL=second\r\n",
       "[Main]\r\nhome=x\r\nZelURL=new\r\n[Tree]\r\n[Main]\r\nZelURL=second\r\n"},
      {"a doubled line end of the key's own line goes with its old value",
       "[Main]\r\r\nZelURL=old\r\r\nhome=x\r\r\n", "[Main]\r\r\nZelURL=new\r\nhome=x\r\r\n"},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Copies, because the table is const and the marker is replaced in place.
    std::string before = c.before;
    std::string after = c.after;
    if (after.empty()) {
      // The pattern takes in the '=' and the line end, so a stray '@' in a garbage line is not
      // mistaken for the marker; GarbageLine never produces a '='. In "[Main]\r\nZelURL=@\r\n" it
      // is found at 14, which puts the '@' at 15.
      const size_t at = before.find("=@\r\n");
      ASSERT_NE(at, std::string::npos);
      // Copied while `before` still holds the marker, so the same offset is right for both
      // replacements.
      after = before;
      after.replace(at + 1, 1, "new");
      before.replace(at + 1, 1, "old");
    }
    CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("data.ini"), before));
    CAppSettings settings(dir.File("data.ini"));
    EXPECT_EQ(settings.SetZelURL("new/"), 0);
    std::string expected = after;
    // The table spells the new value "new" while the setter is given "new/", so the slash is added
    // here. "ZelURL=new" is 10 bytes long, hence at + 10: "ZelURL=new\r\n" becomes
    // "ZelURL=new/\r\n".
    const size_t at = expected.find("ZelURL=new");
    ASSERT_NE(at, std::string::npos);
    expected.insert(at + 10, "/");
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both files on a failure, and some
    // of them hold lines of 1 MB.
    EXPECT_TRUE(ReadFileBytes(dir.File("data.ini")) == expected) << "the file changed beyond its key's line";
    EXPECT_EQ(settings.ReadString("Main", "ZelURL"), "new/");
  }
}

// A section, key or value that cannot be one line of the file is refused: the file stays as it
// was (no other setting can be changed through a line break in a value), and the store keeps the
// value for the rest of the run.
TEST(IniBadInputTest, TextsThatCannotBeOneLineAreRefused) {
  const std::string file = "[Main]\r\nZelURL=http://a/\r\n[Web]\r\nUserAgent=agent\r\n";
  // In each case just one of the three texts is unusable and the other two are ordinary, so the -1
  // can be put down to that one. Written as it stands, the first value would add a second Main
  // section with a ZelURL of its own.
  const struct {
    const char* name;
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"LF in the value", "Web", "UserAgent", "a\n[Main]\nZelURL=http://evil/"},
      {"CR LF in the value", "Web", "UserAgent", "a\r\nb"},
      {"CR in the value", "Web", "UserAgent", "a\rb"},
      {"LF in the key", "Web", "User\nAgent", "a"},
      {"LF in the section", "W\neb", "UserAgent", "a"},
      {"']' in the section", "W]eb", "UserAgent", "a"},
      {"'=' in the key", "Web", "User=Agent", "a"},
      {"a key that reads as a comment", "Web", ";UserAgent", "a"},
      {"a key that reads as a section", "Web", " [UserAgent", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("data.ini"), file));
    CIniFile ini(dir.File("data.ini"));
    EXPECT_EQ(ini.WriteString(c.section, c.key, c.value), -1);
    // The comparison covers the whole file, so neither a partly written line nor a new section can
    // go unnoticed.
    EXPECT_EQ(ReadFileBytes(dir.File("data.ini")), file);
  }

  CTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("data.ini"), file));
  CAppSettings settings(dir.File("data.ini"));
  // The same refusal through the settings store. The setter reports -1, yet the getter returns the
  // refused text while the file still says "agent", so the answer comes from memory and lasts no
  // longer than that memory does.
  EXPECT_EQ(settings.SetUserAgent("a\r\nb"), -1);
  EXPECT_EQ(settings.GetUserAgent(), "a\r\nb");
  EXPECT_EQ(ReadFileBytes(dir.File("data.ini")), file);
}

}  // namespace
