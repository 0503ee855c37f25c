#include "marvik/util/partialfile.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using marvik::ReservePartialFile;
using marvik::test::CTempDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

bool IsEmptyFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

class PartialFileTest : public testing::Test {
 protected:
  CTempDir m_dir;
  const std::string m_path = m_dir.File("file.bin");
};

TEST_F(PartialFileTest, ClaimsANewEmptyFileAndLeavesTheCompanionFree) {
  EXPECT_EQ(ReservePartialFile(m_path, ".download"), m_path + ".part");
  EXPECT_TRUE(IsEmptyFile(m_path + ".part"));
  EXPECT_FALSE(Exists(m_path + ".part.download"));
  // A claimed name is taken for the next download of the same name.
  EXPECT_EQ(ReservePartialFile(m_path, ""), m_path + ".1.part");
}

// Whatever holds a name, a link above all, is left as it was and the next number is taken.
TEST_F(PartialFileTest, NeverFollowsNorReplacesWhatIsThere) {
  fs::create_symlink(m_dir.File("victim"), m_path + ".part");            // dangling
  WriteFileBytes(m_dir.File("kept"), "keep me");
  fs::create_symlink(m_dir.File("kept"), m_path + ".1.part");           // to a file
  WriteFileBytes(m_path + ".2.part", "older");                           // a file
  fs::create_directory(m_path + ".3.part");                              // a folder
  fs::create_symlink(m_dir.File("victim2"), m_path + ".4.part.download");  // the companion
  EXPECT_EQ(ReservePartialFile(m_path, ".download"), m_path + ".5.part");
  EXPECT_FALSE(Exists(m_dir.File("victim")));
  EXPECT_FALSE(Exists(m_dir.File("victim2")));
  EXPECT_EQ(ReadFileBytes(m_dir.File("kept")), "keep me");
  EXPECT_EQ(ReadFileBytes(m_path + ".2.part"), "older");
  // The candidate whose companion's name was taken is not claimed.
  EXPECT_FALSE(Exists(m_path + ".4.part"));
  EXPECT_TRUE(IsEmptyFile(m_path + ".5.part"));
  EXPECT_FALSE(Exists(m_path + ".5.part.download"));
}

TEST_F(PartialFileTest, MissingFolderClaimsNothing) {
  EXPECT_EQ(ReservePartialFile(m_dir.File("missing/file.bin"), ".download"), "");
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(PartialFileTest, GivesUpWhenEveryNumberIsTaken) {
  WriteFileBytes(m_path + ".part", "");
  for (int n = 1; n <= 999; ++n) WriteFileBytes(m_path + "." + std::to_string(n) + ".part", "");
  EXPECT_EQ(ReservePartialFile(m_path, ""), "");
  EXPECT_EQ(errno, EEXIST);
}

}  // namespace
