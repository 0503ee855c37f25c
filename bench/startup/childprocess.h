#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace marvik::bench {

// How to start a program: its path, its arguments, the environment variables it gets on top of
// ours, and where its output goes.
struct LaunchPlan {
  std::string program;                                            // absolute path
  std::vector<std::string> arguments;                             // without the program name
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::string outputPath;   // stdout and stderr are appended here; empty keeps ours
  bool bPipeStdout = false;  // stdout is kept for ReadLine instead (stderr still follows outputPath)
};

// A program the benchmark started, leading its own process group so that the program and every
// helper it forks can be measured and stopped together. Stop() runs at destruction at the latest.
class CChildProcess final {
 public:
  CChildProcess() = default;
  ~CChildProcess();
  CChildProcess(const CChildProcess&) = delete;
  CChildProcess& operator=(const CChildProcess&) = delete;

  // Starts the program. The monotonic clock is read just before the fork. False with a reason
  // when the program could not be started (also when exec itself failed).
  bool Start(const LaunchPlan& plan, std::string& error);

  pid_t Pid() const { return m_pid; }
  // CLOCK_MONOTONIC in nanoseconds, taken right before the fork.
  std::int64_t StartedNs() const { return m_startedNs; }

  // True once the program itself has ended (reaped here); its helpers may still run.
  bool HasExited();
  // How it ended, for messages: "exit 3", "signal 11"; empty while it runs.
  std::string ExitDescription() const;

  // One line of the piped stdout without its line end, or nothing when the time ran out or the
  // pipe was closed first.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout);

  // Sends SIGTERM to the whole process group, then SIGKILL to whatever is left after `grace`,
  // and reaps every member (orphaned helpers come back to us: see BecomeSubreaper).
  void Stop(std::chrono::milliseconds grace = std::chrono::seconds(3));

 private:
  void CloseStdout();

  pid_t m_pid = -1;
  std::int64_t m_startedNs = 0;
  int m_stdoutFd = -1;
  std::string m_pending;  // piped output read past the last line returned
  std::optional<int> m_status;  // wait status once reaped
};

// CLOCK_MONOTONIC in nanoseconds.
std::int64_t MonotonicNs();

// Makes this process the reaper of orphaned descendants, so that a helper whose parent has gone
// still belongs to us and can be waited for. False when the kernel refused.
bool BecomeSubreaper();

}  // namespace marvik::bench
