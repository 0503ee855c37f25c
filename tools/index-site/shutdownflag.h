#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace marvik::site {

// Raised once when the server is asked to stop. Connection threads that wait on purpose
// (delays, stalls, drips) wait on it, so that stopping does not sit out their time.
class CShutdownFlag final {
 public:
  void Raise();
  bool IsRaised() const;
  // Waits for `duration`; returns false at once when the flag is (or gets) raised.
  bool SleepFor(std::chrono::milliseconds duration) const;

 private:
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  bool m_bRaised = false;
};

}  // namespace marvik::site
