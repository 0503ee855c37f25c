#pragma once

#include "marvik/state/readtable.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

class CReadMarks;

// The read marks as they were when it was taken, for one build of the tree: taken with one lock,
// looked up without any (a change made meanwhile is kept beside the shared marks until no snapshot
// shares them, so that it never waits for a copy of them all). One taken before the marks are
// read never waits itself: its first look-up waits for them and then answers for that moment. So a
// build on the UI thread of a tree that lists nothing yet never waits, and the worker's build of
// the first page waits only for what is left of the read.
class CReadSnapshot final {
 public:
  using Changes = std::unordered_map<std::uint64_t, bool>;
  // `changes` (a copy) go before `table`.
  CReadSnapshot(const CReadMarks* marks, std::shared_ptr<const CReadTable> table, Changes changes)
      : m_pMarks(marks), m_table(std::move(table)), m_changes(std::move(changes)), m_ready(true) {}
  // Taken before the marks are read: the first look-up takes them.
  explicit CReadSnapshot(const CReadMarks* marks) : m_pMarks(marks) {}
  ~CReadSnapshot();
  CReadSnapshot(const CReadSnapshot&) = delete;
  CReadSnapshot& operator=(const CReadSnapshot&) = delete;
  bool IsRead(const std::string& url) const {
    if (!m_ready.load(std::memory_order_acquire)) TakeWhenRead();
    const std::uint64_t hash = CReadTable::Hash(url);
    if (!m_changes.empty()) {
      const auto it = m_changes.find(hash);
      if (it != m_changes.end()) return it->second;
    }
    return m_table->Contains(hash);
  }

 private:
  void TakeWhenRead() const;

  const CReadMarks* m_pMarks;
  // Set once, by the constructor or the first look-up (under m_take), then only read.
  mutable std::shared_ptr<const CReadTable> m_table;
  mutable Changes m_changes;
  mutable std::mutex m_take;
  mutable std::atomic<bool> m_ready{false};
};
