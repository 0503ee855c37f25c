/*
 * Checks text mode files: lines are read with CR LF taken as one break and written with each LF
 * turned into CR LF. The same byte sequences run through both line readers, the copying one and
 * the in-place one, and the large inputs compare the two with each other. The expected bytes are
 * checked with helpers that do not use the code under test. Files live in temporary folders that
 * belong to a single test or case.
 */
#include "marvik/platform/textfile.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;
using namespace std::string_literals;

// Uses EXPECT because ASSERT needs a function that returns void. After a failed open the result is
// simply an empty list.
std::vector<std::string> ReadLines(const std::string& path) {
  marvik::CTextFileReader reader(path);
  EXPECT_TRUE(reader.IsOpen()) << path;
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line)) lines.push_back(line);
  return lines;
}

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

// Lets GoogleTest print a failing row as readable, escaped bytes instead of a dump of the struct's
// memory.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << testing::PrintToString(c.bytes); }

class TextFileReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(TextFileReadTest, ReadsLinesInTextMode) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("page.zel"), GetParam().bytes));
  EXPECT_EQ(ReadLines(dir.File("page.zel")), GetParam().lines);
}

// The in-place lines are ReadLine's lines as a C function sees them: up to a NUL.
std::vector<std::string> InPlaceLines(const std::string& path) {
  marvik::CTextFileReader reader(path);
  std::vector<std::string> lines;
  // Each line is copied into a string at once, and the copy ends at the first NUL.
  reader.ForEachLineInPlace([&](const char* line) { lines.emplace_back(line); });
  return lines;
}

std::vector<std::string> UpToNul(std::vector<std::string> lines) {
  // "a\0b" becomes "a", and a line that starts with a NUL becomes empty.
  for (std::string& line : lines) line.resize(line.find('\0') == std::string::npos ? line.size() : line.find('\0'));
  return lines;
}

TEST_P(TextFileReadTest, InPlaceLinesAreTheLinesUpToANul) {
  const CTempDir dir;
  ASSERT_TRUE(WriteFileBytes(dir.File("page.zel"), GetParam().bytes));
  EXPECT_EQ(InPlaceLines(dir.File("page.zel")), UpToNul(GetParam().lines));
}

// The in-place reader works in 64 KiB blocks: line breaks and lines across a block's end.
TEST(TextFileTest, InPlaceLinesAcrossBlocks) {
  constexpr size_t kBlock = 65536;
  // One byte short of a block, so that the next character is the block's last: in the first case
  // the CR sits at offset 65535 and its LF at 65536, in the next block.
  const std::string filler(kBlock - 1, 'x');
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"CrLastOfBlockLfFirstOfNext", filler + "\r\nnext\r\n"},
      {"LfLastOfBlock", std::string(kBlock - 1, 'y') + "\nnext"},
      {"LineOfThreeBlocks", std::string(3 * kBlock + 5, 'z') + "\r\n\r\nlast\r"},
      {"ManyShortLines", [] {
         std::string bytes;
         // Mixes both kinds of break, with a plain LF after every third line. The total is about
         // 339,000 bytes, so block ends fall at varied places within lines.
         for (int i = 0; i < 30000; ++i) bytes += "line " + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
         return bytes;
       }()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("page.zel"), c.bytes));
    // These inputs hold no NUL, so the two readers must agree without any trimming.
    EXPECT_EQ(InPlaceLines(dir.File("page.zel")), ReadLines(dir.File("page.zel")));
  }
}

// Only a CR directly before an LF is dropped, and only one: "one\r\r\n" reads as "one\r", and a CR
// at the end of the file stays. A final LF does not start another, empty line, so "\n\r\n\n" gives
// three lines. Rows with NUL bytes need the s suffix, because a plain literal would end at the
// first NUL.
INSTANTIATE_TEST_SUITE_P(
    Lines, TextFileReadTest,
    testing::Values(ReadCase{"CrLfReadsAsLf", "one\r\ntwo\r\n", {"one", "two"}},
                    ReadCase{"PlainLf", "one\ntwo\n", {"one", "two"}},
                    ReadCase{"LoneCrIsKept", "one\rtwo\n", {"one\rtwo"}},
                    ReadCase{"CrCrLfEndsInCr", "one\r\r\ntwo\r\r\n", {"one\r", "two\r"}},
                    ReadCase{"LastLineWithoutLf", "one\ntwo", {"one", "two"}},
                    ReadCase{"CrAtEndOfFile", "one\r", {"one\r"}},
                    ReadCase{"EmptyFile", "", {}},
                    ReadCase{"EmptyLines", "\n\r\n\n", {"", "", ""}},
                    ReadCase{"NulBytesKept", "a\0b\r\n\0\n"s, {"a\0b"s, "\0"s}}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

TEST(TextFileTest, ReadsALineOfTenMegabytes) {
  const CTempDir dir;
  const std::string longLine(10 * 1024 * 1024, 'x');
  ASSERT_TRUE(WriteFileBytes(dir.File("long"), longLine + "\r\nnext"));
  const auto lines = ReadLines(dir.File("long"));
  // Stops here on a wrong count, since the lines are indexed below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), longLine.size());
  EXPECT_EQ(lines[0], longLine);
  EXPECT_EQ(lines[1], "next");
}

// A folder opens for reading on Linux but has no lines: it counts as a file that cannot be opened.
TEST(TextFileTest, MissingFileOrFolderIsNotOpen) {
  const CTempDir dir;
  ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0755), 0);
  for (const std::string name : {"missing", "folder"}) {
    SCOPED_TRACE(name);
    marvik::CTextFileReader reader(dir.File(name));
    std::string line = "unchanged";
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(reader.ReadLine(line));
    std::string bytes;
    EXPECT_FALSE(marvik::ReadWholeFile(dir.File(name), bytes));
  }
}

TEST(TextFileTest, ToCrLfStoresEveryLfAsCrLf) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {{"", ""},
               {"no break", "no break"},
               {"a\nb", "a\r\nb"},
               {"\n\n", "\r\n\r\n"},
               {"a\r\n", "a\r\r\n"},
               {"lone\rcr", "lone\rcr"},
               {"\0\n\0"s, "\0\r\n\0"s}};
  // Every LF gains a CR whatever stands before it, so "a\r\n" becomes "a\r\r\n". NUL bytes are
  // ordinary characters and do not end the text.
  for (const auto& c : cases) {
    EXPECT_EQ(marvik::ToCrLf(c.in), c.out) << testing::PrintToString(c.in);
  }
}

// A page received with CR LF and written through the text layer comes back as it was received:
// the reader drops only the CR that the writer added.
TEST(TextFileTest, WriteTextFileRoundTripsThroughTheReader) {
  const CTempDir dir;
  const std::string path = dir.File("info.dat");
  ASSERT_TRUE(marvik::WriteTextFile(path, "first\r\nsecond\n\0third"s));
  EXPECT_EQ(ReadFileBytes(path), "first\r\r\nsecond\r\n\0third"s);
  // Of the two CRs stored after "first", one belongs to the break and the other comes back as
  // text.
  EXPECT_EQ(ReadLines(path), (std::vector<std::string>{"first\r", "second", "\0third"s}));

  std::string whole;
  ASSERT_TRUE(marvik::ReadWholeFile(path, whole));
  // Reading a whole file translates nothing: the CRs added on writing are still there.
  EXPECT_EQ(whole, "first\r\r\nsecond\r\n\0third"s);
}

}  // namespace
