#include "marvik/state/statewriter.h"

#include <sqlite3.h>

#include <cstdio>
#include <utility>

// The start counts as the first job, so that Flush waits for it.
CStateWriter::CStateWriter(sqlite3* db, Start start)
    : m_db(db), m_start(std::move(start)), m_posted(m_start ? 1 : 0), m_thread([this] { Run(); }) {}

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

void CStateWriter::Flush() {
  std::unique_lock lock(m_mutex);
  const std::uint64_t target = m_posted;
  m_done.wait(lock, [&] { return m_finished >= target; });
}

// The queue is drained before the thread ends, so that nothing posted is lost at exit.
void CStateWriter::Run() {
  if (m_start) {
    m_db = m_start(m_db);
    const std::lock_guard lock(m_mutex);
    ++m_finished;
    m_done.notify_all();
  }
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
    if (m_jobs.empty()) return;
    Job job = std::move(m_jobs.front());
    m_jobs.pop_front();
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
    return;
  }
  const bool ok = job(m_db);
  if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) return;
  std::fprintf(stderr, "marvik: state database write failed: %s\n", sqlite3_errmsg(m_db));
  sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}
