/*
 * Hands jobs from the posting threads to one worker through a deque guarded by m_mutex, with
 * m_wake to rouse the worker and flags to report its state.
 */
#include "marvik/tree/loadqueue.h"

#include <chrono>

// m_thread is declared last, so the mutex, queue and flags exist before Run touches them.
CLoadQueue::CLoadQueue() : m_thread([this] { Run(); }) {}

CLoadQueue::~CLoadQueue() { Stop(); }

void CLoadQueue::Post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bStopping) return;
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_one();
}

bool CLoadQueue::IsBusy() const {
  std::lock_guard lock(m_mutex);
  return m_bRunning || !m_jobs.empty();
}

void CLoadQueue::Run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
    if (m_bStopping) break;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    m_bRunning = true;
    // The job runs unlocked so that Post, IsBusy and Stop need not wait for it.
    lock.unlock();
    job();
    lock.lock();
    m_bRunning = false;
  }
  m_bFinished = true;
}

void CLoadQueue::Stop(const std::function<void()>& whileWaiting) {
  {
    std::lock_guard lock(m_mutex);
    m_bStopping = true;
    m_jobs.clear();
  }
  m_wake.notify_one();
  // A second Stop, such as the destructor's after an explicit one, finds the thread already
  // joined.
  if (!m_thread.joinable()) return;
  if (whileWaiting) {
    while (true) {
      {
        std::lock_guard lock(m_mutex);
        if (m_bFinished) break;
      }
      whileWaiting();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  m_thread.join();
}
