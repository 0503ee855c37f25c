/*
 * Forks and execs the server binary, learns the port from the line it prints into a pipe, and then
 * drives it over HTTP. A start that fails at any step throws nothing: the URL stays empty and
 * IsRunning() is false. Switches such as faults and stamps go through Control(), a GET that counts
 * as done on status 200, while request counts come from rereading the log file named on the
 * child's command line. Stop() ends and reaps the child, and the destructor calls it again before
 * it removes the log.
 */
#include "tests/support/indexsiteprocess.h"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "marvik/platform/programpath.h"
#include "tests/support/tempdir.h"

namespace marvik::test {
namespace {

constexpr auto kStartTimeout = std::chrono::seconds(10);
constexpr auto kStopTimeout = std::chrono::seconds(3);
constexpr const char* kUrlStart = "http://127.0.0.1:";

// Reads from `fd` up to the first line feed, for at most `timeout`. Empty on time-out or EOF.
std::string ReadFirstLine(int fd, std::chrono::milliseconds timeout) {
  // One deadline for the whole line: neither a byte that arrives nor a poll cut short by a signal
  // starts the time anew.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd pfd{fd, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return {};
    char c = 0;
    const ssize_t n = ::read(fd, &c, 1);
    if (n <= 0) return {};
    if (c == '\n') return line;
    line += c;
  }
}

// Waits up to `timeout` for `pid` to end. True when it was reaped.
bool WaitForExit(int pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const pid_t done = ::waitpid(pid, nullptr, WNOHANG);
    // ECHILD means there is no such child left to reap, so it counts as ended and Stop() need not
    // go on to SIGKILL.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace

CIndexSiteProcess::CIndexSiteProcess(const std::vector<std::string>& args) {
  std::string logPattern = "/tmp/marvik-site-log-XXXXXX";
  // mkstemp writes the chosen name into the string and creates the file, so ReadLog() has a file
  // to open even before the first request.
  const int logFd = ::mkstemp(logPattern.data());
  if (logFd < 0) return;
  ::close(logFd);
  m_logPath = logPattern;

  // Everything the child needs is built before fork: after it only async-signal-safe calls.
  const std::string program = ProgramDirectory() + "index-site";
  std::vector<std::string> argv = {program, "--port", "0", "--log", m_logPath};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  // These pointers lead into the strings of argv, which must not be changed or resized from here
  // until the exec.
  for (std::string& arg : argv) argvPointers.push_back(arg.data());
  argvPointers.push_back(nullptr);

  int out[2];
  // Both ends close at exec; the copy that dup2 makes on stdout does not inherit the flag, so it
  // is the one end the server keeps.
  if (::pipe2(out, O_CLOEXEC) != 0) return;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The server goes with the test program even when the program dies without a destructor
    // (a crash, a time-out kill). This follows the forking thread: tests create the server on
    // the thread that runs them.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that died between fork and prctl would send no signal any more; the changed parent
    // id shows that case.
    if (::getppid() != parent) ::_exit(127);
    ::dup2(out[1], STDOUT_FILENO);
    ::execv(program.c_str(), argvPointers.data());
    ::_exit(127);
  }
  ::close(out[1]);
  if (pid < 0) {
    ::close(out[0]);
    return;
  }
  m_pid = pid;
  // The parent's write end is closed by now, so a child that exits early gives EOF here at once
  // instead of using up the ten seconds.
  const std::string line = ReadFirstLine(out[0], kStartTimeout);
  // The server writes nothing more to stdout, and it ignores SIGPIPE, so the pipe can go.
  ::close(out[0]);
  // The prefix match also proves the line is not empty, which back() needs. On a mismatch m_pid
  // stays set, so that Stop() still ends and reaps the child.
  if (line.rfind(kUrlStart, 0) == 0 && line.back() == '/') {
    m_url = line;
  } else {
    std::fprintf(stderr, "index-site did not start (%s): first line \"%s\"\n", program.c_str(), line.c_str());
  }
}

CIndexSiteProcess::~CIndexSiteProcess() {
  Stop();
  if (!m_logPath.empty()) std::remove(m_logPath.c_str());
}

void CIndexSiteProcess::Stop() {
  // This makes a second Stop() harmless: kill with pid -1 would signal all processes the user may
  // signal.
  if (m_pid <= 0) return;
  ::kill(m_pid, SIGTERM);
  if (!WaitForExit(m_pid, kStopTimeout)) {
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  m_pid = -1;
}

int CIndexSiteProcess::Port() const {
  if (m_url.empty()) return 0;
  return std::atoi(m_url.c_str() + std::string_view(kUrlStart).size());
}

std::string CIndexSiteProcess::ReadLog() const { return ReadFileBytes(m_logPath); }

size_t CIndexSiteProcess::RequestCount(const std::string& path) const {
  const std::string log = ReadLog();
  // The closing quote belongs to the key, so "/orvantis/" does not count a request for
  // "/orvantis/sa2611.html".
  const std::string key = "\"path\":\"" + path + "\"";
  size_t count = 0;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + key.size())) ++count;
  return count;
}

bool CIndexSiteProcess::WaitForRequestCount(const std::string& path, size_t count) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (RequestCount(path) < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

std::string CIndexSiteProcess::Get(const std::string& path, int* status) const {
  if (status != nullptr) *status = 0;
  // After Stop() another program may hold the port, so no request is sent there.
  if (!IsRunning()) return {};
  httplib::Client client("127.0.0.1", Port());
  client.set_connection_timeout(std::chrono::seconds(5));
  client.set_read_timeout(std::chrono::seconds(10));
  const httplib::Result result = client.Get(path.c_str());
  if (!result) return {};
  if (status != nullptr) *status = result->status;
  return result->body;
}

bool CIndexSiteProcess::Control(const std::string& path, const std::multimap<std::string, std::string>& params) {
  int status = 0;
  // append_query_params percent-encodes the values, so a path, a URL or UTF-8 text can be passed
  // as it is.
  Get(httplib::append_query_params(path, httplib::Params(params.begin(), params.end())), &status);
  return status == 200;
}

bool CIndexSiteProcess::SetFault(const std::string& path, const std::string& mode) {
  return Control("/_control/fault", {{"path", path}, {"mode", mode}});
}

bool CIndexSiteProcess::ClearFaults() { return Control("/_control/reset", {}); }

bool CIndexSiteProcess::SetInfoStamp(const std::string& stamp) {
  return Control("/_control/info-stamp", {{"text", stamp}});
}

bool CIndexSiteProcess::SetValidators(const std::string& mode) { return Control("/_control/validators", {{"mode", mode}}); }

bool CIndexSiteProcess::ChangeMonth(const std::string& month) { return Control("/_control/change", {{"month", month}}); }

}  // namespace marvik::test
