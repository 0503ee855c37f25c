#include "marvik/state/statewriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

// The start counts as the first job, so that Flush waits for it.
CStateWriter::CStateWriter(sqlite3* db, Start start, Failed failed)
    : m_db(db),
      m_start(std::move(start)),
      m_failed(std::move(failed)),
      m_posted(m_start ? 1 : 0),
      m_thread([this] { Run(); }) {}

CStateWriter::~CStateWriter() {
  {
    const std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
  if (m_db != nullptr) sqlite3_close(m_db);
}

void CStateWriter::Post(Job job) {
  {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    ++m_posted;
  }
  m_wake.notify_one();
}

void CStateWriter::PostIdle(Job job, std::chrono::milliseconds delay) {
  {
    const std::lock_guard lock(m_mutex);
    if (!m_idle) ++m_posted;
    m_idle = std::move(job);
    m_idleAt = std::chrono::steady_clock::now() + delay;
  }
  m_wake.notify_one();
}

void CStateWriter::Flush() {
  std::unique_lock lock(m_mutex);
  const std::uint64_t target = m_posted;
  if (m_idle) {
    m_idleAt = std::chrono::steady_clock::now();
    m_wake.notify_one();
  }
  m_done.wait(lock, [&] { return m_finished >= target; });
}

// The queue is drained before the thread ends, so that nothing posted is lost at exit; an idle
// job not yet due is not worth the wait.
void CStateWriter::Run() {
  if (m_start) {
    m_db = m_start(m_db);
    const std::lock_guard lock(m_mutex);
    ++m_finished;
    m_done.notify_all();
  }
  std::unique_lock lock(m_mutex);
  for (;;) {
    Job job;
    if (!m_jobs.empty()) {
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
    } else if (m_stopping) {
      return;
    } else if (m_idle && std::chrono::steady_clock::now() >= m_idleAt) {
      job = std::move(m_idle);
      m_idle = nullptr;
    } else {
      if (m_idle) {
        m_wake.wait_until(lock, m_idleAt);
      } else {
        m_wake.wait(lock);
      }
      continue;  // woken for a job, a stop, a due idle job, or for nothing
    }
    lock.unlock();
    RunJob(job);
    lock.lock();
    ++m_finished;
    m_done.notify_all();
  }
}

// A failed write leaves the database as it was; the caller's copy in memory still holds the
// value for the rest of the run.
void CStateWriter::RunJob(const Job& job) {
  if (m_db == nullptr) return;
  if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "marvik: state database: %s\n", sqlite3_errmsg(m_db));
    TellFailure(sqlite3_extended_errcode(m_db));
    return;
  }
  const bool ok = job(m_db);
  if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  // Taken before the rollback, which sets the code anew.
  const int code = sqlite3_extended_errcode(m_db);
  std::fprintf(stderr, "marvik: state database write failed: %s\n", sqlite3_errmsg(m_db));
  sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
  TellFailure(code);
}

// A job may fail with no error of SQLite's own (a check of its own failed): a plain error then.
void CStateWriter::TellFailure(int code) {
  if (m_failed) m_failed(code != SQLITE_OK ? code : SQLITE_ERROR);
}
