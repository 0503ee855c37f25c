#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Runs loads one after another on a worker thread of its own: a load asked for while another
// runs waits its turn. Stop() drops the loads still waiting and waits for the running one.
class CLoadQueue final {
 public:
  CLoadQueue();
  ~CLoadQueue();
  CLoadQueue(const CLoadQueue&) = delete;
  CLoadQueue& operator=(const CLoadQueue&) = delete;

  void Post(std::function<void()> job);
  // True while a job runs or waits.
  bool IsBusy() const;
  // Drops waiting jobs and ends the thread once the running job is done; `whileWaiting` runs
  // repeatedly meanwhile (the UI thread keeps serving the calls the job makes to it).
  void Stop(const std::function<void()>& whileWaiting = {});

 private:
  void Run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::function<void()>> m_jobs;
  bool m_bRunning = false;
  bool m_bStopping = false;
  bool m_bFinished = false;
  std::thread m_thread;
};
