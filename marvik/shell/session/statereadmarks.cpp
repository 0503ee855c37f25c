/*
 * Passes read marks straight through to the state database.
 */
#include "marvik/shell/session/statereadmarks.h"

#include "marvik/state/statedatabase.h"

#include <memory>

bool CStateReadMarks::IsRead(const std::string& url) const { return m_state.IsRead(url); }

void CStateReadMarks::SetRead(const std::string& url, bool read) { m_state.SetRead(url, read); }

IReadMarks::Lookup CStateReadMarks::Snapshot() const {
  // The lookup shares ownership of the snapshot, which therefore lives as long as any copy of the
  // lookup.
  std::shared_ptr<const CStateDatabase::CReadSnapshot> marks = m_state.ReadSnapshot();
  return [marks](const std::string& url) { return marks->IsRead(url); };
}
