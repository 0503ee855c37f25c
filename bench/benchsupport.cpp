/*
 * Reads the process's core limit and heap use from Linux and glibc.
 */
#include "bench/benchsupport.h"

#include <malloc.h>
#include <sched.h>

#include <thread>

namespace marvik::bench {

int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // A failed query falls back to the machine's count, which may be 0.
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

double HeapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

}  // namespace marvik::bench
