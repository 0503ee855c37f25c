#include "marvik/state/readsnapshot.h"

#include "marvik/state/readmarks.h"

void CReadSnapshot::TakeWhenRead() const {
  const std::lock_guard take(m_take);
  if (m_ready.load(std::memory_order_relaxed)) return;
  std::unique_lock lock(m_pMarks->m_mutex);
  m_pMarks->m_marksIn.wait(lock, [this] { return m_pMarks->m_marksLoaded; });
  m_table = m_pMarks->m_read;
  m_changes = m_pMarks->m_changes;
  m_ready.store(true, std::memory_order_release);
}

// The table's share is dropped under the marks' lock, so that a change, which leaves the table
// alone while it is shared, sees an exact use count.
CReadSnapshot::~CReadSnapshot() {
  const std::lock_guard lock(m_pMarks->m_mutex);
  m_table.reset();
}
