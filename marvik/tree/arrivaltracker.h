#pragma once

#include "marvik/tree/urllisting.h"

#include <string>
#include <unordered_set>

class CArchiveLoader;

// Which articles are new: those a load of a page lists that the load of the same page before it
// did not. Loads and builds run one at a time on the refresher's worker, which alone calls it:
// no lock.
class CArrivalTracker final {
 public:
  // At the end of a load of `page`: the loader's articles are now the listed ones, and those
  // the previous listing of the same page lacked are new. The first load of a page finds none.
  void NoteLoad(const std::string& page, const CArchiveLoader& loader);
  // After a range load: the months' articles are listed now, not new, so that a later load that
  // lists them again does not call them new.
  void NoteListed(const CArchiveLoader& loader);
  size_t FreshCount() const { return m_fresh.size(); }
  bool IsFresh(const std::string& url) const { return m_fresh.count(url) != 0; }

 private:
  std::string m_listedPage;
  CUrlListing m_listed;
  std::unordered_set<std::string> m_fresh;
};
