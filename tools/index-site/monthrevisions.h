#pragma once

#include <map>
#include <mutex>

#include "tools/index-site/sitegenerator.h"

namespace marvik::site {

// Which revision of each archive month the site serves: 0 until the month is changed, one more
// with each change (--change, /_control/change). Shared by the connection threads and the
// control requests, so every operation takes the lock.
class CMonthRevisions final {
 public:
  int Revision(SiteMonth month) const;
  // Makes the month's page a new one; returns its revision.
  int Change(SiteMonth month);

 private:
  mutable std::mutex m_mutex;
  std::map<int, int> m_revisions;  // year * 12 + month - 1 -> revision
};

}  // namespace marvik::site
