#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// The notices' own thread: runs the notices downloads one after another, off the UI thread. The
// thread starts with the first job, so a program that never checks its notices has none.
// Destruction drops the jobs still waiting and joins the thread once the running job is done; a
// download in flight ends within a fraction of a second once CNetDownloader::Shutdown() has run,
// as the main window does while closing.
class CNoticeWorker final {
 public:
  CNoticeWorker() = default;
  ~CNoticeWorker();
  CNoticeWorker(const CNoticeWorker&) = delete;
  CNoticeWorker& operator=(const CNoticeWorker&) = delete;

  // Queues `job` behind those already waiting; from any thread, also from inside a job.
  void Post(std::function<void()> job);

 private:
  void Run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_bStopping = false;
  std::thread m_thread;  // started by the first Post
};
