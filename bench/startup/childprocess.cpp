/*
 * Launches a program by fork and exec in its own process group, reads its piped output line by
 * line, and ends the whole group. Start builds the argument and environment arrays first, forks,
 * then waits on a close-on-exec pipe that tells it whether exec worked. The process id it stores
 * doubles as the group id, which Stop signals and reaps. HasExited and Stop both record the
 * leader's wait status, and ExitDescription turns it into text. ReadLine keeps unread bytes
 * between calls.
 */
#include "bench/startup/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <thread>

extern char** environ;

namespace marvik::bench {

namespace {

// Our environment with the plan's variables added or replacing ours, as "NAME=value" strings.
std::vector<std::string> BuildEnvironment(const LaunchPlan& plan) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Compares whole names, so a plan entry PATH drops our "PATH=/bin" but leaves "PATH_X=1".
    // Dropping ours first keeps the name from appearing twice.
    const std::string text(*entry);
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& [key, value] : plan.environment) replaced = replaced || key == name;
    if (!replaced) result.push_back(text);
  }
  for (const auto& [key, value] : plan.environment) result.push_back(key + '=' + value);
  return result;
}

// The pointers refer into `texts`, which must stay alive and unchanged until exec. The closing
// null is how execve finds the end of the array.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Runs in the forked child: only async-signal-safe calls. Reports errno through `errorFd` when
// something fails before or in exec; on success exec closes `errorFd` (it is close-on-exec).
[[noreturn]] void ExecChild(const LaunchPlan& plan, char** argv, char** envp, int stdoutFd, int errorFd) {
  ::setpgid(0, 0);
  int failure = 0;
  if (!plan.outputPath.empty()) {
    const int out = ::open(plan.outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (out < 0 || (!plan.bPipeStdout && ::dup2(out, STDOUT_FILENO) < 0) || ::dup2(out, STDERR_FILENO) < 0) {
      failure = errno;
    }
  }
  // Without a pipe stdoutFd is -1 and this is skipped. The dup2 copy lacks the close-on-exec flag,
  // so it survives exec while the original descriptor closes.
  if (failure == 0 && stdoutFd >= 0 && ::dup2(stdoutFd, STDOUT_FILENO) < 0) failure = errno;
  if (failure == 0) {
    ::execve(plan.program.c_str(), argv, envp);
    failure = errno;
  }
  [[maybe_unused]] const ssize_t written = ::write(errorFd, &failure, sizeof failure);
  ::_exit(127);
}

}  // namespace

std::int64_t MonotonicNs() {
  // For example, 5 s and 20 ns give 5000000020.
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool BecomeSubreaper() { return ::prctl(PR_SET_CHILD_SUBREAPER, 1L, 0L, 0L, 0L) == 0; }

CChildProcess::~CChildProcess() { Stop(); }

bool CChildProcess::Start(const LaunchPlan& plan, std::string& error) {
  // Everything the child needs is built before the fork: it must not allocate.
  std::vector<std::string> argumentTexts{plan.program};
  argumentTexts.insert(argumentTexts.end(), plan.arguments.begin(), plan.arguments.end());
  std::vector<std::string> environmentTexts = BuildEnvironment(plan);
  std::vector<char*> argv = Pointers(argumentTexts);
  std::vector<char*> envp = Pointers(environmentTexts);

  int errorPipe[2];
  int outputPipe[2] = {-1, -1};
  if (::pipe2(errorPipe, O_CLOEXEC) != 0 || (plan.bPipeStdout && ::pipe2(outputPipe, O_CLOEXEC) != 0)) {
    error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  m_startedNs = MonotonicNs();
  const pid_t pid = ::fork();
  if (pid == 0) ExecChild(plan, argv.data(), envp.data(), outputPipe[1], errorPipe[1]);
  ::close(errorPipe[1]);
  // The parent must drop its write ends: while one stays open, the read below or the one in
  // ReadLine would never see end of file.
  if (outputPipe[1] >= 0) ::close(outputPipe[1]);
  if (pid < 0) {
    error = std::string("fork: ") + std::strerror(errno);
    ::close(errorPipe[0]);
    if (outputPipe[0] >= 0) ::close(outputPipe[0]);
    return false;
  }
  // Also set here, so that the group exists whichever side runs first.
  ::setpgid(pid, pid);
  m_pid = pid;
  m_stdoutFd = outputPipe[0];

  int failure = 0;
  ssize_t got;
  // Blocks until the child execs or fails. A successful exec closes the last write end, so the
  // read returns 0; a full int is the child's errno.
  do {
    got = ::read(errorPipe[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(errorPipe[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    error = "cannot run " + plan.program + ": " + std::strerror(failure);
    Stop();
    return false;
  }
  return true;
}

bool CChildProcess::HasExited() {
  if (m_status) return true;
  if (m_pid <= 0) return false;
  int status = 0;
  // With WNOHANG, waitpid returns 0 while the program runs. m_pid is kept after reaping because
  // Stop still needs it to reach the helpers.
  if (::waitpid(m_pid, &status, WNOHANG) == m_pid) m_status = status;
  return m_status.has_value();
}

std::string CChildProcess::ExitDescription() const {
  if (!m_status) return {};
  if (WIFEXITED(*m_status)) return "exit " + std::to_string(WEXITSTATUS(*m_status));
  if (WIFSIGNALED(*m_status)) return "signal " + std::to_string(WTERMSIG(*m_status));
  return "status " + std::to_string(*m_status);
}

std::optional<std::string> CChildProcess::ReadLine(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (m_stdoutFd >= 0) {
    // Buffered text is searched before the deadline is checked, so a complete line is returned
    // even with a zero timeout.
    const auto newline = m_pending.find('\n');
    if (newline != std::string::npos) {
      std::string line = m_pending.substr(0, newline);
      m_pending.erase(0, newline + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // Less than a millisecond left truncates to 0 and counts as expired. A negative value must not
    // reach poll, which would wait without limit.
    if (left.count() <= 0) return std::nullopt;
    pollfd waitFor{m_stdoutFd, POLLIN, 0};
    const int ready = ::poll(&waitFor, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[4096];
    const ssize_t got = ::read(m_stdoutFd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      CloseStdout();
      break;
    }
    m_pending.append(buffer, static_cast<size_t>(got));
  }
  return std::nullopt;
}

void CChildProcess::Stop(std::chrono::milliseconds grace) {
  CloseStdout();
  if (m_pid <= 0) return;
  const pid_t group = m_pid;
  // Reaps every finished member of the group; the leader's status is kept for ExitDescription.
  auto reap = [this, group](int options) {
    int status = 0;
    pid_t done;
    while ((done = ::waitpid(-group, &status, options)) > 0) {
      if (done == m_pid) m_status = status;
    }
  };
  ::kill(-group, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  for (;;) {
    // Reaping comes before the probe because unreaped zombies still count as group members, and
    // signal 0 would keep finding them.
    reap(WNOHANG);
    if (::kill(-group, 0) != 0 && errno == ESRCH) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(-group, SIGKILL);
      // SIGKILL cannot be caught, so this waits without WNOHANG until no child of ours is left in
      // the group.
      reap(0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Makes a later Stop, such as the destructor's, return early; m_status stays for
  // ExitDescription.
  m_pid = -1;
}

void CChildProcess::CloseStdout() {
  if (m_stdoutFd >= 0) ::close(m_stdoutFd);
  // The -1 prevents a second close of a number that may have been reused, and keeps ReadLine out
  // of its loop.
  m_stdoutFd = -1;
}

}  // namespace marvik::bench
