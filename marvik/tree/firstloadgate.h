#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// Holds the first index load back until it is released, or for a limit at most: at a start the
// frame lets the first page load before the index does, so that the two do not compete for the
// processor. Hold and Release come from the UI thread, Wait from the worker; its own lock.
class CFirstLoadGate final {
 public:
  // Makes the next Wait() block until Release() or for `limit` at most.
  void Hold(std::chrono::milliseconds limit);
  // Opens the gate; a Wait() under way returns at once.
  void Release();
  // On the worker, at the start of a load: waits while the gate is held, then leaves it open,
  // so that only the first load ever waits.
  void Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_released;
  bool m_bHeld = false;  // guarded by m_mutex
  std::chrono::milliseconds m_limit{0};  // guarded by m_mutex
};
