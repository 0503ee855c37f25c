/*
 * Works as a stack with a bounded depth: remembering a 21st tab drops the oldest, at the front.
 */
#include "marvik/shell/session/closedtabs.h"

#include <utility>

void CClosedTabs::Remember(Entry entry) {
  m_entries.push_back(std::move(entry));
  while (m_entries.size() > kCapacity) m_entries.pop_front();
}

std::optional<CClosedTabs::Entry> CClosedTabs::TakeLast() {
  if (m_entries.empty()) return std::nullopt;
  Entry last = std::move(m_entries.back());
  m_entries.pop_back();
  return last;
}
