/*
 * Counts changes per month under one lock; looking a month up adds no entry.
 */
#include "tools/index-site/monthrevisions.h"

namespace marvik::site {
namespace {

int Key(SiteMonth month) { return month.year * 12 + month.month - 1; }

}  // namespace

int CMonthRevisions::Revision(SiteMonth month) const {
  std::lock_guard lock(m_mutex);
  const auto it = m_revisions.find(Key(month));
  return it == m_revisions.end() ? 0 : it->second;
}

int CMonthRevisions::Change(SiteMonth month) {
  std::lock_guard lock(m_mutex);
  // A month without an entry starts at 0, so its first change returns 1.
  return ++m_revisions[Key(month)];
}

}  // namespace marvik::site
