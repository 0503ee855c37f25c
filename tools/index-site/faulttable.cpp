/*
 * Keeps a locked map in which a path without an entry has no fault.
 */
#include "tools/index-site/faulttable.h"

namespace marvik::site {

void CFaultTable::Set(const std::string& path, const FaultMode& mode) {
  std::lock_guard lock(m_mutex);
  if (mode.kind == FaultMode::Kind::None) {
    m_faults.erase(path);
  } else {
    m_faults[path] = mode;
  }
}

void CFaultTable::ClearAll() {
  std::lock_guard lock(m_mutex);
  m_faults.clear();
}

std::optional<FaultMode> CFaultTable::Find(const std::string& path) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_faults.find(path);
  if (it == m_faults.end()) return std::nullopt;
  // Copied under the lock, so the result stays valid when another thread erases the entry.
  return it->second;
}

}  // namespace marvik::site
