#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

struct sqlite3;

// The one thread that writes the state database: jobs queued from any thread run in order, each
// inside its own transaction, so that no caller ever waits on the disk (Flush aside).
class CStateWriter final {
 public:
  using Job = std::function<bool(sqlite3* db)>;  // false rolls the job's transaction back
  // Runs on the thread before any job, outside a transaction, and gives the connection the jobs
  // use from then on (another one, or null, when it had to replace `db`).
  using Start = std::function<sqlite3*(sqlite3* db)>;
  // Told on the thread, with SQLite's extended result code, of every job whose transaction failed.
  using Failed = std::function<void(int code)>;

  // Takes over `db` (may be null: jobs are then dropped) and starts the thread, which runs
  // `start` first. The connection must not be used by anyone else from now on; the destructor
  // closes it.
  explicit CStateWriter(sqlite3* db, Start start = {}, Failed failed = {});
  ~CStateWriter();  // runs what is queued, then ends the thread and closes the connection
  CStateWriter(const CStateWriter&) = delete;
  CStateWriter& operator=(const CStateWriter&) = delete;

  void Post(Job job);
  // Runs `job` once `delay` has passed and nothing else is queued: for work that should not
  // compete with the program's start. One at a time (a later one replaces it); dropped when the
  // writer stops before it is due.
  void PostIdle(Job job, std::chrono::milliseconds delay);
  // Returns once every job posted before the call has run (and the start with them); an idle job
  // is made due at once.
  void Flush();

 private:
  void Run();
  void RunJob(const Job& job);
  void TellFailure(int code);

  sqlite3* m_db;
  Start m_start;
  Failed m_failed;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::condition_variable m_done;
  std::deque<Job> m_jobs;
  Job m_idle;  // empty when none waits
  std::chrono::steady_clock::time_point m_idleAt;
  std::uint64_t m_posted = 0;
  std::uint64_t m_finished = 0;
  bool m_stopping = false;
  std::thread m_thread;  // last: starts once everything above exists
};
