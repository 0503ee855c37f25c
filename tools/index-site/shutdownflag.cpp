/*
 * Pairs a mutex-guarded bool with a condition variable, so that raising it wakes all sleepers at
 * once and a later sleep returns without waiting.
 */
#include "tools/index-site/shutdownflag.h"

namespace marvik::site {

void CShutdownFlag::Raise() {
  {
    std::lock_guard lock(m_mutex);
    m_bRaised = true;
  }
  m_changed.notify_all();
}

bool CShutdownFlag::IsRaised() const {
  std::lock_guard lock(m_mutex);
  return m_bRaised;
}

bool CShutdownFlag::SleepFor(std::chrono::milliseconds duration) const {
  std::unique_lock lock(m_mutex);
  return !m_changed.wait_for(lock, duration, [this] { return m_bRaised; });
}

}  // namespace marvik::site
