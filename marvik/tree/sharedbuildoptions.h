#pragma once

#include "marvik/tree/treefilter.h"

#include <atomic>
#include <mutex>

// The options of the tree's builds (filter, order, unread only) as the UI thread last set them,
// with a count of their changes: each build on the worker takes a copy and the count it was
// built with, so that the UI can tell whether the tree shown answers the options set. Its own
// lock.
class CSharedBuildOptions final {
 public:
  // Applies `change` (a call on CTreeBuildOptions&) and counts it.
  template <class Edit>
  void Change(const Edit& change) {
    std::lock_guard lock(m_mutex);
    change(m_options);
    ++m_nGeneration;
  }
  // A copy of the options with their count, for one build.
  CTreeBuildOptions Take(int& generation) const {
    std::lock_guard lock(m_mutex);
    generation = m_nGeneration;
    return m_options;
  }
  int Generation() const { return m_nGeneration; }

 private:
  mutable std::mutex m_mutex;
  CTreeBuildOptions m_options;  // guarded by m_mutex
  std::atomic<int> m_nGeneration{0};  // changed under m_mutex
};
