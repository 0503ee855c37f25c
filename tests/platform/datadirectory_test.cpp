/*
 * Checks which folder is chosen for data files, from the environment, the program's own folder or
 * the password database, and which folders are turned down. The choice depends on environment
 * variables, which belong to the whole process, so the tests change them through scoped objects
 * that put the old values back, even when an assertion ends a test early. The permission tests
 * work on real temporary folders whose mode and owner they change. Two of them need the super-user
 * and skip otherwise.
 */
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/programpath.h"

#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using marvik::test::CScopedDataDir;
using marvik::test::CTempDir;

TEST(DataDirectoryTest, EnvironmentVariableWinsAndIsCreated) {
  const CScopedDataDir data;
  // One name without and one with a trailing slash: the result must end in exactly one slash
  // either way, so "fresh/nested" gains one and "other/" stays as it is.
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
  // Relies on the folder of the test program being writable for the user who runs the tests.
  EXPECT_EQ(marvik::DataDirectory(), marvik::ProgramDirectory());
}

// Sets or clears environment variables for its lifetime and restores them afterwards.
class CScopedEnvironment final {
 public:
  // A null value clears the variable, while "" sets it to an empty string. List each name once,
  // because the destructor restores in list order and a repeated name would end with its first new
  // value.
  CScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* previous = std::getenv(name);
      // The old value is copied before the change, since setenv and unsetenv may invalidate the
      // pointer getenv returned. The name is kept as a bare pointer and must outlive this object;
      // the tests pass literals.
      m_saved.push_back({name, previous != nullptr, previous != nullptr ? previous : ""});
      if (value != nullptr) {
        ::setenv(name, value, 1);
      } else {
        ::unsetenv(name);
      }
    }
  }
  ~CScopedEnvironment() {
    for (const Saved& saved : m_saved) {
      if (saved.bSet) {
        ::setenv(saved.name, saved.value.c_str(), 1);
      } else {
        ::unsetenv(saved.name);
      }
    }
  }
  // A copy would restore the same variables a second time, possibly over a later change.
  CScopedEnvironment(const CScopedEnvironment&) = delete;
  CScopedEnvironment& operator=(const CScopedEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    // Tells a variable that was unset from one that was empty, as `value` is "" for both.
    bool bSet;
    std::string value;
  };
  std::vector<Saved> m_saved;
};

// Without HOME the user's folder comes from the password database, never from the shared
// temporary directory (where another user could have made it first).
TEST(UserDataDirectoryTest, FollowsXdgThenHomeThenThePasswordDatabase) {
  // The effective user counts here, not the contents of HOME. getpwuid returns storage that a
  // later call may overwrite, so the folder is copied into a string before the code under test
  // runs.
  const passwd* entry = ::getpwuid(::geteuid());
  ASSERT_NE(entry, nullptr);
  const std::string passwordHome = entry->pw_dir;
  const struct {
    const char* name;
    const char* xdgDataHome;
    const char* home;
    std::string expected;
  } rows[] = {
      {"XDG_DATA_HOME wins", "/srv/data", "/home/someone", "/srv/data/marvik/"},
      {"HOME without XDG_DATA_HOME", nullptr, "/home/someone", "/home/someone/.local/share/marvik/"},
      {"HOME with a trailing slash", nullptr, "/home/someone/", "/home/someone/.local/share/marvik/"},
      {"HOME unset", nullptr, nullptr, passwordHome + "/.local/share/marvik/"},
      {"HOME empty", "", "", passwordHome + "/.local/share/marvik/"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Lives for one row, so no row sees the values of the row before. In the last row both
    // variables are set but empty, and the expected folder is the same as when both are unset.
    const CScopedEnvironment environment{{"XDG_DATA_HOME", row.xdgDataHome}, {"HOME", row.home}};
    EXPECT_EQ(marvik::UserDataDirectory(), row.expected);
  }
}

TEST(DataDirectoryProblemTest, OwnFolderIsUsable) {
  const CScopedDataDir data;
  EXPECT_EQ(marvik::DataDirectoryProblem(), "");
  // The temporary string lasts until the end of this declaration, which is enough because setenv
  // copies the value.
  const CScopedEnvironment fresh{{"MARVIK_DATA_DIR", data.File("made/now").c_str()}};
  EXPECT_EQ(marvik::DataDirectoryProblem(), "");
  // Asking about a problem also creates the missing folder, parents included.
  EXPECT_TRUE(std::filesystem::is_directory(data.File("made/now")));
}

// A data folder another user made (as one could under a shared folder) is refused by name,
// even a writable one, and left as it is.
TEST(DataDirectoryProblemTest, AnotherUsersFolderIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can give a folder away";
  const CTempDir temp;
  const std::string folder = temp.File("theirs/");
  std::filesystem::create_directories(folder);
  // With every permission bit set, the owner is the only reason left to refuse the folder.
  ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
  // The id only has to differ from the effective user's, which is 0 at this point.
  ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  const CScopedEnvironment environment{{"MARVIK_DATA_DIR", folder.c_str()}};
  const std::string problem = marvik::DataDirectoryProblem();
  EXPECT_NE(problem.find(folder), std::string::npos) << problem;
  // The message must say that the folder belongs to another user, not just that it cannot be used.
  EXPECT_NE(problem.find("別のユーザー"), std::string::npos) << problem;
  // No file may be left behind in a folder that is refused.
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

struct FolderCase {
  const char* name;
  const char* folder;       // created under a temporary folder, "" for the temporary folder itself
  // Set last, because a mode without write bits would stop an ordinary user from adding the
  // marker.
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
  // A trailing slash must not change the answer, as callers may hold the folder name in either
  // form.
  EXPECT_EQ(marvik::CanHoldDataFiles(folder + "/"), row.expected) << folder << "/";
  ::chmod(folder.c_str(), 0700);  // so that the temporary folder can be removed
}

// The rows differ from the first in one respect at a time where possible: "InstalledCopy" has the
// same mode 0755 as "OwnWritableFolder" and is refused for its marker alone. With mode 0555 the
// super-user could still write, so the expected false shows that the mode bits decide, not a trial
// write. The row names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Rows, CanHoldDataFilesTest,
    ::testing::Values(FolderCase{"OwnWritableFolder", "portable", 0755, false, true},
                      FolderCase{"OwnerOnlyFolder", "private", 0700, false, true},
                      FolderCase{"NoWriteBitsEvenForTheSuperUser", "readonly", 0555, false, false},
                      FolderCase{"InstalledCopy", "usr/lib/marvik", 0755, true, false},
                      FolderCase{"InstalledCopyWithoutWriteBits", "usr/lib/marvik", 0555, true, false}),
    [](const ::testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

// A plain file is refused even though its owner can write to it.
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
  // The directory ends in a slash, so the program name can be appended directly. The test
  // executable must therefore be called platform_tests.
  EXPECT_EQ(marvik::ProgramDirectory() + "platform_tests", path);
}

}  // namespace
