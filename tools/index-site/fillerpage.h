#pragma once

#include <string>

#include "tools/index-site/sitegenerator.h"

namespace marvik::site {

class CTitleMaker;

// An index page without end, produced piece by piece: the body of big pages and endless
// answers. Its articles have unique numbered titles and ids from kFirstId up, which no article
// page answers to. Borrows the title maker, which must outlive it.
class CFillerPage final {
 public:
  static constexpr long long kFirstId = 100000000;

  CFillerPage(const CTitleMaker& titles, std::string baseUrl, SiteMonth month);

  // The page's opening lines, up to and including "<body>".
  std::string Head() const;
  // The next heading with a few sources and twenty articles under it (about 3 KB).
  std::string NextBlock();

 private:
  const CTitleMaker& m_titles;
  std::string m_baseUrl;
  SiteMonth m_month;
  long long m_nextId = kFirstId;
  long long m_block = 0;
};

}  // namespace marvik::site
