#include "marvik/platform/datadirectory.h"
#include "marvik/platform/programpath.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using marvik::test::CScopedDataDir;
using marvik::test::CTempDir;

TEST(DataDirectoryTest, EnvironmentVariableWinsAndIsCreated) {
  const CScopedDataDir data;
  for (const std::string sub : {"fresh/nested", "other/"}) {
    const std::string wanted = data.File(sub);
    ::setenv("MARVIK_DATA_DIR", wanted.c_str(), 1);
    const std::string dir = marvik::DataDirectory();
    EXPECT_EQ(dir, wanted.back() == '/' ? wanted : wanted + "/");
    EXPECT_TRUE(std::filesystem::is_directory(dir)) << dir;
  }
}

TEST(DataDirectoryTest, WithoutTheVariableTheWritableProgramFolderIsUsed) {
  const CScopedDataDir data;  // restores the variable afterwards
  ::unsetenv("MARVIK_DATA_DIR");
  EXPECT_EQ(marvik::DataDirectory(), marvik::ProgramDirectory());
}

struct FolderCase {
  const char* name;
  const char* folder;       // created under a temporary folder, "" for the temporary folder itself
  mode_t mode;              // given to `folder` once it is filled
  bool withMarker;          // an install's marker file beside the program
  bool expected;
};

class CanHoldDataFilesTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(CanHoldDataFilesTest, DecidesByPermissionBitsOwnerAndMarker) {
  const FolderCase& row = GetParam();
  const CTempDir temp;
  const std::string folder = temp.File(row.folder);
  std::filesystem::create_directories(folder);
  if (row.withMarker) {
    ASSERT_TRUE(marvik::test::WriteFileBytes(folder + "/" + marvik::kInstalledMarker, ""));
  }
  ASSERT_EQ(::chmod(folder.c_str(), row.mode), 0);
  EXPECT_EQ(marvik::CanHoldDataFiles(folder), row.expected) << folder;
  EXPECT_EQ(marvik::CanHoldDataFiles(folder + "/"), row.expected) << folder << "/";
  ::chmod(folder.c_str(), 0700);  // so that the temporary folder can be removed
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CanHoldDataFilesTest,
    ::testing::Values(FolderCase{"OwnWritableFolder", "portable", 0755, false, true},
                      FolderCase{"OwnerOnlyFolder", "private", 0700, false, true},
                      FolderCase{"NoWriteBitsEvenForTheSuperUser", "readonly", 0555, false, false},
                      FolderCase{"InstalledCopy", "usr/lib/marvik", 0755, true, false},
                      FolderCase{"InstalledCopyWithoutWriteBits", "usr/lib/marvik", 0555, true, false}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(CanHoldDataFilesRulesTest, MissingFolderOrPlainFileCannot) {
  const CTempDir temp;
  EXPECT_FALSE(marvik::CanHoldDataFiles(temp.File("missing")));
  ASSERT_TRUE(marvik::test::WriteFileBytes(temp.File("file"), "x"));
  EXPECT_FALSE(marvik::CanHoldDataFiles(temp.File("file")));
}

TEST(CanHoldDataFilesRulesTest, AnotherUsersWritableFolderCannot) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can give a folder away";
  const CTempDir temp;
  const std::string folder = temp.File("shared");
  std::filesystem::create_directories(folder);
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  EXPECT_FALSE(marvik::CanHoldDataFiles(folder));
}

TEST(ProgramPathTest, IsTheResolvedRunningProgram) {
  const std::string path = marvik::ProgramPath();
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(marvik::ProgramDirectory() + "platform_tests", path);
}

}  // namespace
