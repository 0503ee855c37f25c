#include "marvik/notices/noticeworker.h"

CNoticeWorker::~CNoticeWorker() {
  {
    std::lock_guard lock(m_mutex);
    m_bStopping = true;
    m_jobs.clear();
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

void CNoticeWorker::Post(std::function<void()> job) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bStopping) return;
    m_jobs.push_back(std::move(job));
    // Started under the lock, so that two first jobs posted at once start one thread.
    if (!m_thread.joinable()) m_thread = std::thread([this] { Run(); });
  }
  m_wake.notify_one();
}

void CNoticeWorker::Run() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
    if (m_bStopping) return;
    std::function<void()> job = std::move(m_jobs.front());
    m_jobs.pop_front();
    lock.unlock();
    job();
    // The job's captures go before the lock is taken again: their destructors may post.
    job = nullptr;
    lock.lock();
  }
}
