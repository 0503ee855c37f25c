// The writer thread's queue: jobs in order, and the idle job that waits for its time and for the
// queue to be empty, is hurried by Flush and dropped at a stop.
#include "marvik/state/statewriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What the jobs did, in order, from the writer thread.
class CLog final {
 public:
  CStateWriter::Job Job(std::string name) {
    return [this, name](sqlite3*) {
      {
        const std::lock_guard lock(m_mutex);
        m_entries.push_back(name);
      }
      m_changed.notify_all();
      return true;
    };
  }
  std::vector<std::string> Entries() {
    const std::lock_guard lock(m_mutex);
    return m_entries;
  }
  void WaitFor(size_t count) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_entries.size() >= count; });
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::vector<std::string> m_entries;
};

std::unique_ptr<CStateWriter> MemoryWriter() {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
  return std::make_unique<CStateWriter>(db);
}

// An idle job far from due waits behind the jobs queued before and after it; Flush makes it due.
TEST(StateWriterTest, FlushRunsTheIdleJobAfterTheQueue) {
  CLog log;
  auto writer = MemoryWriter();
  writer->Post(log.Job("first"));
  writer->PostIdle(log.Job("idle"), 1h);
  writer->Post(log.Job("second"));
  writer->Flush();
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"first", "second", "idle"}));
  writer->Post(log.Job("third"));
  writer->Flush();
  EXPECT_EQ(log.Entries(), (std::vector<std::string>{"first", "second", "idle", "third"}));
}

// Due at once, it runs without a Flush; a later one replaces one not yet run.
TEST(StateWriterTest, IdleJobRunsWhenDueAndALaterOneReplacesIt) {
  CLog log;
  auto writer = MemoryWriter();
  writer->PostIdle(log.Job("replaced"), 1h);
  writer->PostIdle(log.Job("idle"), 0ms);
  log.WaitFor(1);
  writer->Flush();
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"idle"});
}

// A writer that stops runs what is queued and drops an idle job not yet due (it does not wait).
TEST(StateWriterTest, StopRunsTheQueueAndDropsAnIdleJobNotDue) {
  CLog log;
  {
    auto writer = MemoryWriter();
    writer->PostIdle(log.Job("idle"), 1h);
    writer->Post(log.Job("queued"));
  }
  EXPECT_EQ(log.Entries(), std::vector<std::string>{"queued"});
}

}  // namespace
