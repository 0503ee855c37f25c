#pragma once

#include "bench/startup/childprocess.h"

#include <chrono>
#include <optional>
#include <string>

namespace marvik::bench {

// What one start of a program gave.
struct StartupSample {
  double shownMs = 0;   // from just before the fork to "shown" in the trace
  double loadedMs = 0;  // from just before the fork to "loaded" in the trace
  double pssMiB = 0;    // PSS of the whole process tree once settled
  int processes = 0;    // how many processes that PSS was summed over
};

struct RunLimits {
  std::chrono::milliseconds loadTimeout{30000};  // from the start to "loaded"
  std::chrono::milliseconds settle{1000};        // after "loaded", before the memory is read
  std::chrono::milliseconds grace{3000};         // between SIGTERM and SIGKILL
};

// Starts the program of `plan`, which appends "shown NS" and "loaded NS" lines (CLOCK_MONOTONIC
// nanoseconds) to `tracePath`; waits for "loaded", lets it settle, sums the PSS of its process
// tree and stops the tree. Nothing, with a reason in `error`, when it could not start, ended
// early or did not load in time.
std::optional<StartupSample> MeasureStartup(const LaunchPlan& plan, const std::string& tracePath,
                                            const RunLimits& limits, std::string& error);

}  // namespace marvik::bench
