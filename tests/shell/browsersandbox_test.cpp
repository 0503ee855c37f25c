// The browser engine's sandbox goes only for the super-user: the environment the browser
// engine reads at start, as set for each effective user id; and the real program, run by a
// user other than root, whose page renderers run inside Chromium's sandbox.
#include "marvik/platform/programpath.h"
#include "marvik/shell/app/browserprofile.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

// The variables that switch the sandbox off, cleared around each case and restored after.
class BrowserSandboxTest : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"QTWEBENGINE_DISABLE_SANDBOX", "QTWEBENGINE_CHROMIUM_FLAGS"};

  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      m_saved.push_back(value != nullptr ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (size_t i = 0; i < std::size(kNames); ++i) {
      if (m_saved[i]) {
        ::setenv(kNames[i], m_saved[i]->c_str(), 1);
      } else {
        ::unsetenv(kNames[i]);
      }
    }
  }
  static void ClearAll() {
    for (const char* name : kNames) ::unsetenv(name);
  }
  static std::string Value(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "(unset)";
  }

 private:
  std::vector<std::optional<std::string>> m_saved;
};

TEST_F(BrowserSandboxTest, OnlyTheSuperUserLosesTheSandbox) {
  const struct {
    unsigned uid;
    const char* disableSandbox;
  } cases[] = {
      {0, "1"},
      {1, "(unset)"},  // daemon: a system user other than root
      {1000, "(unset)"},
      {65534, "(unset)"},  // nobody
      {4294967294u, "(unset)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uid);
    ClearAll();
    PrepareBrowserEngine(c.uid);
    EXPECT_EQ(Value("QTWEBENGINE_DISABLE_SANDBOX"), c.disableSandbox);
    EXPECT_EQ(Value("QTWEBENGINE_CHROMIUM_FLAGS"), "(unset)");
  }
}

constexpr uid_t kNobody = 65534;

// Becomes `uid` (from root: also its group, without supplementary groups). For a child only.
bool BecomeUser(uid_t uid) {
  if (::geteuid() == uid) return true;
  return ::setgroups(0, nullptr) == 0 && ::setgid(uid) == 0 && ::setuid(uid) == 0;
}

// Chromium's sandbox needs user namespaces for an ordinary user (no setuid helper is installed).
bool UserCanMakeNamespaces(uid_t uid) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(BecomeUser(uid) && ::unshare(CLONE_NEWUSER) == 0 ? 0 : 1);
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ReadProc(pid_t pid, const char* entry) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + entry, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every process below `root`, from the parent links in /proc.
std::vector<pid_t> Descendants(pid_t root) {
  std::multimap<pid_t, pid_t> children;
  DIR* proc = ::opendir("/proc");
  while (const dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
    const pid_t pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    const std::string stat = ReadProc(pid, "stat");
    const size_t close = stat.rfind(')');  // the command name may hold spaces and brackets
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    children.emplace(parent, pid);
  }
  if (proc != nullptr) ::closedir(proc);
  std::vector<pid_t> found;
  std::vector<pid_t> pending{root};
  while (!pending.empty()) {
    const pid_t pid = pending.back();
    pending.pop_back();
    for (auto [it, end] = children.equal_range(pid); it != end; ++it) {
      found.push_back(it->second);
      pending.push_back(it->second);
    }
  }
  return found;
}

// The renderer of a page runs under a seccomp filter ("Seccomp: 2") once the sandbox is on.
bool HasSeccompFilter(pid_t pid) { return ReadProc(pid, "status").find("\nSeccomp:\t2\n") != std::string::npos; }

// The real program, started by a user other than root (nobody, when the tests run as root),
// shows the demo site's start page; its browser engine processes never carry --no-sandbox and
// the renderer runs under the sandbox's system call filter.
TEST(BrowserSandboxProgramTest, RendererOfAnOrdinaryUserIsSandboxed) {
  const uid_t uid = ::geteuid() == 0 ? kNobody : ::geteuid();
  if (!UserCanMakeNamespaces(uid)) GTEST_SKIP() << "no user namespaces here: Chromium's sandbox cannot start";
  marvik::test::CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  marvik::test::CTempDir home;
  ASSERT_EQ(::chmod(home.Path().c_str(), 0777), 0);  // the other user writes its data there
  const std::string data = home.File("data/");
  std::filesystem::create_directory(data);
  ASSERT_EQ(::chmod(data.c_str(), 0777), 0);
  ASSERT_TRUE(marvik::test::WriteFileBytes(
      data + "data.ini", "[Main]\r\nHomeURL=" + site.Url() + "start.html\r\nZelURL=" + site.TopUrl() + "\r\n"));
  ASSERT_EQ(::chmod((data + "data.ini").c_str(), 0666), 0);
  // The program uses only a data folder of its own user's.
  ASSERT_EQ(::chown(data.c_str(), uid, static_cast<gid_t>(-1)), 0);

  const std::string program = marvik::ProgramDirectory() + "marvik";
  const std::vector<std::string> env = {"HOME=" + home.Path(), "XDG_RUNTIME_DIR=" + home.Path(),
                                        "XDG_CONFIG_HOME=" + home.Path(), "MARVIK_DATA_DIR=" + data,
                                        "QT_QPA_PLATFORM=offscreen", "PATH=/usr/bin:/bin"};
  std::vector<char*> argv{const_cast<char*>(program.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& entry : env) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (BecomeUser(uid) && ::chdir(home.Path().c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ASSERT_GT(pid, 0);

  bool sandboxed = false;
  std::vector<std::string> unsandboxed;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<pid_t> engine;
  while (!sandboxed && unsandboxed.empty() && std::chrono::steady_clock::now() < deadline &&
         ::waitpid(pid, nullptr, WNOHANG) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine = Descendants(pid);
    for (const pid_t child : engine) {
      std::string command = ReadProc(child, "cmdline");
      std::replace(command.begin(), command.end(), '\0', ' ');
      if (command.find("--no-sandbox") != std::string::npos) unsandboxed.push_back(command);
      sandboxed |= command.find("QtWebEngineProcess") != std::string::npos && HasSeccompFilter(child);
    }
  }
  // The engine's processes end with the program; any still there are ended by their ids.
  ::kill(pid, SIGTERM);
  const auto stopBy = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (::waitpid(pid, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > stopBy) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (const pid_t child : engine) {
    if (ReadProc(child, "cmdline").find("QtWebEngineProcess") != std::string::npos) ::kill(child, SIGKILL);
  }

  EXPECT_TRUE(sandboxed) << "no renderer under a seccomp filter within 30 s";
  EXPECT_TRUE(unsandboxed.empty()) << unsandboxed.front();
}

}  // namespace
