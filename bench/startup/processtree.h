#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace marvik::bench {

// The living processes that make up one started program: `root`, its descendants (walked
// through the parent ids in /proc/*/stat) and any other member of the process group `root` leads
// (a helper that was orphaned keeps the group). Sorted by pid.
std::vector<pid_t> ProcessTree(pid_t root);

// The proportional set size of the processes summed, in bytes, from /proc/PID/smaps_rollup.
// A process that ended meanwhile counts nothing; `measured` tells how many were read.
std::uint64_t SumPss(const std::vector<pid_t>& pids, int& measured);

}  // namespace marvik::bench
