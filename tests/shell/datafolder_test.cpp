// The real program given a data folder that another user owns: it says so and leaves the folder
// alone, since whoever owns it could have put settings and pages there for it to use.
#include "marvik/platform/programpath.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr uid_t kNobody = 65534;

// Reads what `fd` gives until `wanted` has appeared, the writer has closed it, or `limit` has
// passed; returns all that was read.
std::string ReadUntil(int fd, const std::string& wanted, std::chrono::seconds limit) {
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (text.find(wanted) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    text.append(buffer, static_cast<size_t>(got));
  }
  return text;
}

TEST(DataFolderProgramTest, AnotherUsersDataFolderIsRefusedAndLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "only the super-user can give a folder away";
  const marvik::test::CTempDir home;
  const std::string theirs = home.File("theirs/");
  std::filesystem::create_directory(theirs);
  ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);

  const std::string program = marvik::ProgramDirectory() + "marvik";
  const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_CONFIG_HOME=" + home.Path(),
                                        "MARVIK_DATA_DIR=" + theirs, "QT_QPA_PLATFORM=offscreen",
                                        "PATH=/usr/bin:/bin"};
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  int errors[2];
  ASSERT_EQ(::pipe(errors), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // A group of its own, so that the program and any helper it starts end together.
    ::setpgid(0, 0);
    ::dup2(errors[1], STDERR_FILENO);
    ::close(errors[0]);
    ::close(errors[1]);
    if (::chdir(home.Path().c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);
  ::close(errors[1]);
  const std::string said = ReadUntil(errors[0], "別のユーザー", std::chrono::seconds(20));
  ::close(errors[0]);
  // The refusal's message box waits for a click that no one gives.
  ::kill(-pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  EXPECT_NE(said.find(theirs + " は別のユーザーのものなので使えません。"), std::string::npos) << said;
  std::vector<std::string> written;
  for (const auto& entry : std::filesystem::directory_iterator(theirs)) written.push_back(entry.path().string());
  EXPECT_TRUE(written.empty()) << written.front();
}

}  // namespace
