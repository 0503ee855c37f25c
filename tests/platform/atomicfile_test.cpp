#include "marvik/platform/atomicfile.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>

namespace {

namespace fs = std::filesystem;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// Sets the modification time of `path` to `seconds` ago.
void MakeOlder(const std::string& path, long seconds) {
  struct timeval now {};
  ::gettimeofday(&now, nullptr);
  const struct timeval times[2] = {{now.tv_sec - seconds, 0}, {now.tv_sec - seconds, 0}};
  ::utimes(path.c_str(), times);
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  return st.st_mode & 07777;
}

class AtomicFileTest : public testing::Test {
 protected:
  CTempDir m_dir;
  const std::string m_path = m_dir.File("data.ini");
};

// Both writers, flushed to disk or not, replace the content whole and leave no temporary file.
TEST_F(AtomicFileTest, CreatesAndReplacesContent) {
  for (const auto write : {&marvik::WriteFileAtomically, &marvik::WriteFileAtomicallyUnflushed}) {
    ASSERT_TRUE(write(m_path, "a long first content"));
    EXPECT_EQ(ReadFileBytes(m_path), "a long first content");
    ASSERT_TRUE(write(m_path, std::string("sh\0rt", 5)));
    EXPECT_EQ(ReadFileBytes(m_path), std::string("sh\0rt", 5));
    ASSERT_TRUE(write(m_path, ""));
    EXPECT_EQ(ReadFileBytes(m_path), "");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"data.ini"});
  }
}

TEST_F(AtomicFileTest, KeepsThePermissionsOfTheReplacedFile) {
  ASSERT_TRUE(WriteFileBytes(m_path, "old"));
  ASSERT_EQ(::chmod(m_path.c_str(), 0640), 0);
  ASSERT_TRUE(marvik::WriteFileAtomically(m_path, "new"));
  EXPECT_EQ(Mode(m_path), 0640u);

  // A new file gets the mode an ordinary create would give it, not mkstemp's 0600.
  const mode_t previous = ::umask(027);
  const bool written = marvik::WriteFileAtomically(m_dir.File("new.ini"), "x");
  ::umask(previous);
  ASSERT_TRUE(written);
  EXPECT_EQ(Mode(m_dir.File("new.ini")), 0640u);
}

// The super-user may write anywhere, so the read-only marks are checked by the bits themselves.
TEST_F(AtomicFileTest, ReadOnlyFileOrFolderIsLeftAsItWas) {
  const struct {
    const char* name;
    const char* chmodTarget;  // relative to the folder; "" for the folder itself
    mode_t mode;
  } cases[] = {{"read-only file", "data.ini", 0444}, {"read-only folder", "", 0555}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFileBytes(m_path, "old"));
    const std::string target = m_dir.File(c.chmodTarget);
    ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
    EXPECT_TRUE(marvik::IsMarkedReadOnly(target));
    EXPECT_FALSE(marvik::WriteFileAtomically(m_path, "new"));
    ::chmod(target.c_str(), c.chmodTarget[0] == '\0' ? 0755 : 0644);
    EXPECT_EQ(ReadFileBytes(m_path), "old");
    EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"data.ini"});
  }
}

TEST_F(AtomicFileTest, FailedRenameLeavesNoTemporaryFile) {
  // A folder in the way: the temporary file is written, but cannot replace it.
  fs::create_directory(m_path);
  EXPECT_FALSE(marvik::WriteFileAtomically(m_path, "new"));
  EXPECT_TRUE(fs::is_directory(m_path));
  EXPECT_EQ(Names(m_dir.Path()), std::set<std::string>{"data.ini"});
}

TEST_F(AtomicFileTest, MissingFolderFails) {
  EXPECT_FALSE(marvik::WriteFileAtomically(m_dir.File("missing/data.ini"), "new"));
  EXPECT_TRUE(Names(m_dir.Path()).empty());
}

TEST_F(AtomicFileTest, IsMarkedReadOnlyNeedsAnExistingPathWithoutWriteBits) {
  EXPECT_FALSE(marvik::IsMarkedReadOnly(m_dir.File("missing")));
  ASSERT_TRUE(WriteFileBytes(m_path, "x"));
  EXPECT_FALSE(marvik::IsMarkedReadOnly(m_path));
  ASSERT_EQ(::chmod(m_path.c_str(), 0464), 0);  // group may write
  EXPECT_FALSE(marvik::IsMarkedReadOnly(m_path));
}

// Temporary files left by a writer that was killed part-way: a later write of the same file
// removes its own once they are stale, and nothing else.
TEST_F(AtomicFileTest, LaterWriteRemovesStaleTemporaryFilesOfTheSameFile) {
  const long stale = marvik::kStaleTempSeconds + 60;
  const struct {
    const char* name;
    long age;
    bool removed;
  } cases[] = {
      {"data.ini.tmp-a1B2c3", stale, true},
      {"data.ini.tmp-ZZZZZZ", stale, true},
      {"data.ini.tmp-young1", 5, false},         // a writer that may still be running
      {"data.ini.backup", stale, false},         // the user's, not a temporary file
      {"data.ini.tmp-abc", stale, false},        // not six characters
      {"data.ini.tmp-abc_12", stale, false},     // not a mkstemp name
      {"info.dat.tmp-a1B2c3", stale, false},     // another file's
      {"xdata.ini.tmp-a1B2c3", stale, false},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WriteFileBytes(m_dir.File(c.name), "partial"));
    MakeOlder(m_dir.File(c.name), c.age);
  }
  fs::create_directory(m_dir.File("data.ini.tmp-dir123"));  // a folder is never removed
  MakeOlder(m_dir.File("data.ini.tmp-dir123"), stale);

  ASSERT_TRUE(marvik::WriteFileAtomically(m_path, "new"));
  EXPECT_EQ(ReadFileBytes(m_path), "new");
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(m_dir.File(c.name)), !c.removed) << c.name;
  }
  EXPECT_TRUE(fs::is_directory(m_dir.File("data.ini.tmp-dir123")));
}

}  // namespace
