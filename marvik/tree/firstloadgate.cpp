/*
 * One flag and a time limit decide whether a load waits.
 */
#include "marvik/tree/firstloadgate.h"

void CFirstLoadGate::Hold(std::chrono::milliseconds limit) {
  std::lock_guard lock(m_mutex);
  m_bHeld = true;
  m_limit = limit;
}

void CFirstLoadGate::Release() {
  {
    std::lock_guard lock(m_mutex);
    m_bHeld = false;
  }
  m_released.notify_all();
}

void CFirstLoadGate::Wait() {
  std::unique_lock lock(m_mutex);
  // The flag is tested before sleeping, so an open gate costs no delay.
  m_released.wait_for(lock, m_limit, [this] { return !m_bHeld; });
  m_bHeld = false;
}
