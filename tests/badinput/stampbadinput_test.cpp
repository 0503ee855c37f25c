// The stamp of info.dat files that are not what the notices check expects. A stamp must come
// back unchanged from data.ini, where the start-up check keeps the last one seen; otherwise the
// same notices would count as new at every start.
#include "marvik/notices/noticefile.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <sys/stat.h>

namespace {

using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

const std::string kNul(1, '\0');

std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// Garbage with its first LF at `size` (or none) and no CR before it.
std::string GarbageFirstLine(size_t size, unsigned seed) {
  std::string bytes = Garbage(size, seed);
  for (char& c : bytes) {
    // Either byte would end the stamp early, as the lone CR case below shows, and the whole line
    // is expected back.
    if (c == '\n' || c == '\r') c = '.';
  }
  // ReadStamp trims blanks at both ends, so a blank there would make the stamp shorter than the
  // expected text. `size` must be at least 1, since front() and back() need a character.
  if (bytes.front() == ' ' || bytes.front() == '\t') bytes.front() = '.';
  if (bytes.back() == ' ' || bytes.back() == '\t') bytes.back() = '.';
  return bytes;
}

TEST(StampBadInputTest, EveryFileHasADefinedStampThatDataIniKeeps) {
  // 200 bytes stay below the 259 that are kept, so this stamp must come back whole; the case with
  // 300 bytes covers the cut.
  const std::string garbage = GarbageFirstLine(200, 5);
  const struct {
    const char* name;
    std::string file;
    std::string stamp;
  } cases[] = {
      {"empty file", "", ""},
      {"only a line end", "\r\n@heading\r\n", ""},
      {"CR LF", "2026/12/01 stamp\r\n@heading\r\n", "2026/12/01 stamp"},
      {"CR CR LF", "2026/12/01 stamp\r\r\n", "2026/12/01 stamp"},
      {"LF, no final line end", "2026/12/01 stamp", "2026/12/01 stamp"},
      {"a lone CR ends the stamp", "first\rsecond\n", "first"},
      {"blanks around the stamp", " \t stamp \t \r\n", "stamp"},
      {"a NUL inside the stamp is kept", "st" + kNul + "amp\n", "st" + kNul + "amp"},
      {"a UTF-8 byte order mark stays part of the stamp", "\xEF\xBB\xBFstamp\n", "\xEF\xBB\xBFstamp"},
      {"invalid and truncated Shift-JIS", "\x81\x7f\xfd stamp \x83\n", "\x81\x7f\xfd stamp \x83"},
      {"binary garbage on the first line", garbage + "\n" + Garbage(10'000, 6), garbage},
      {"a first line of only NUL bytes", std::string(100, '\0') + "\n", std::string(100, '\0')},
      {"a first line longer than data.ini keeps", std::string(300, 's') + "\n", std::string(259, 's')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CTempDir dir;
    ASSERT_TRUE(WriteFileBytes(dir.File("info.dat"), c.file));
    // Starts with a text that no case expects, so an empty stamp proves that ReadStamp set it.
    std::string stamp = "unchanged";
    // An empty file still counts as read: the result is true and the stamp is "".
    EXPECT_TRUE(CNoticeFile::ReadStamp(dir.File("info.dat"), stamp));
    EXPECT_EQ(stamp, c.stamp);
    EXPECT_EQ(ReadFileBytes(dir.File("info.dat")), c.file);

    // The stamp is written through one settings object and read through another, as two runs of
    // the program would do, so the second cannot answer from the first one's memory. A stamp over
    // 259 bytes would come back shorter and never match.
    EXPECT_EQ(CAppSettings(dir.File("data.ini")).SetHeadlineID(stamp), 0);
    EXPECT_EQ(CAppSettings(dir.File("data.ini")).GetHeadlineID(), stamp) << "data.ini did not keep the stamp";
  }
}

TEST(StampBadInputTest, NoFileToReadHasNoStamp) {
  CTempDir dir;
  // A directory in the place of the file exists but has no contents to read, so it must fail in
  // the same way as a missing file.
  ASSERT_EQ(::mkdir(dir.File("info.dat").c_str(), 0755), 0);
  for (const std::string& path : {dir.File("info.dat"), dir.File("missing.dat")}) {
    SCOPED_TRACE(path);
    std::string stamp = "unchanged";
    EXPECT_FALSE(CNoticeFile::ReadStamp(path, stamp));
    // On failure the old text is cleared as well, so a caller is not left with an earlier stamp.
    EXPECT_EQ(stamp, "");
  }
}

}  // namespace
