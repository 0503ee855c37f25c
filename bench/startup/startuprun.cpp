/*
 * Launches one program, times it by the moments it writes to its trace file, and reads the memory
 * of its process tree. MeasureStartup starts the child and passes it to WaitForLoaded, which calls
 * ReadTrace until both moments are there. After the settle time it sums the PSS while the tree
 * still runs, and only then stops the child.
 */
#include "bench/startup/startuprun.h"

#include "bench/startup/processtree.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

namespace marvik::bench {

namespace {

// The first "shown" and "loaded" moments of a trace file; 0 for a moment not written yet.
struct TraceMoments {
  std::int64_t shownNs = 0;
  std::int64_t loadedNs = 0;
};

TraceMoments ReadTrace(const std::string& path) {
  TraceMoments moments;
  std::ifstream file(path);
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    std::string what;
    std::int64_t ns = 0;
    if (!(fields >> what >> ns)) continue;  // a line still being written
    // Zero means not seen yet, so the first line of a kind wins: after "shown 5", a later "shown
    // 9" changes nothing.
    if (what == "shown" && moments.shownNs == 0) moments.shownNs = ns;
    if (what == "loaded" && moments.loadedNs == 0) moments.loadedNs = ns;
  }
  return moments;
}

// Polls the trace until both moments are there, the program ends or the time runs out.
bool WaitForLoaded(CChildProcess& child, const std::string& tracePath, std::chrono::milliseconds timeout,
                   TraceMoments& moments, std::string& error) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // The whole file is read anew each round; one that does not exist yet gives two zeros and the
    // wait goes on.
    moments = ReadTrace(tracePath);
    if (moments.shownNs != 0 && moments.loadedNs != 0) return true;
    if (child.HasExited()) {
      error = "ended before its page had loaded (" + child.ExitDescription() + ")";
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error = moments.shownNs == 0 ? "showed no window in time" : "did not load its page in time";
      return false;
    }
    // The pause delays only the noticing: the times come from the trace's own stamps.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

double Milliseconds(std::int64_t fromNs, std::int64_t toNs) { return static_cast<double>(toNs - fromNs) / 1e6; }

}  // namespace

std::optional<StartupSample> MeasureStartup(const LaunchPlan& plan, const std::string& tracePath,
                                            const RunLimits& limits, std::string& error) {
  CChildProcess child;
  if (!child.Start(plan, error)) return std::nullopt;
  TraceMoments moments;
  if (!WaitForLoaded(child, tracePath, limits.loadTimeout, moments, error)) {
    child.Stop(limits.grace);
    return std::nullopt;
  }
  std::this_thread::sleep_for(limits.settle);
  // A program that ended after loading would leave too little memory to sum, so it gives no
  // sample.
  if (child.HasExited()) {
    error = "ended while settling (" + child.ExitDescription() + ")";
    return std::nullopt;
  }

  StartupSample sample;
  sample.shownMs = Milliseconds(child.StartedNs(), moments.shownNs);
  sample.loadedMs = Milliseconds(child.StartedNs(), moments.loadedNs);
  const std::uint64_t pss = SumPss(ProcessTree(child.Pid()), sample.processes);
  sample.pssMiB = static_cast<double>(pss) / (1024.0 * 1024.0);
  child.Stop(limits.grace);
  return sample;
}

}  // namespace marvik::bench
