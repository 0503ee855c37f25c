#include "marvik/platform/datadirectory.h"
#include "marvik/platform/programpath.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using marvik::test::CScopedDataDir;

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

TEST(ProgramPathTest, IsTheResolvedRunningProgram) {
  const std::string path = marvik::ProgramPath();
  EXPECT_EQ(path, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(marvik::ProgramDirectory() + "platform_tests", path);
}

}  // namespace
