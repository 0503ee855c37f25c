/*
 * Shares one server among the tests of a suite and turns its request log into page names.
 * m_logSeen is a byte offset into the log: SetUp and the Take and Mark calls move it to the end,
 * so requests of earlier tests are not reported. StartSite() has to run before the first SetUp,
 * which fails the test otherwise.
 */
#include "tests/support/indexsitetest.h"

namespace marvik::test {

CIndexSiteProcess* CIndexSiteTest::s_site = nullptr;

void CIndexSiteTest::StartSite(const std::vector<std::string>& args) { s_site = new CIndexSiteProcess(args); }

void CIndexSiteTest::TearDownTestSuite() {
  delete s_site;
  s_site = nullptr;
}

void CIndexSiteTest::SetUp() {
  ASSERT_NE(s_site, nullptr) << "the suite starts no index site";
  ASSERT_TRUE(s_site->IsRunning());
  s_site->ClearFaults();
  m_settings.SetZelURL(s_site->TopUrl());
  MarkLogRead();
}

void CIndexSiteTest::TearDown() {
  if (s_site != nullptr) s_site->ClearFaults();
}

std::vector<std::string> CIndexSiteTest::PagesRequested() const { return PagesInLog(s_site->ReadLog()); }

std::vector<std::string> CIndexSiteTest::TakePagesRequested() {
  // One read of the log for both, so that no request falls between them.
  const std::string log = s_site->ReadLog();
  std::vector<std::string> pages = PagesInLog(log);
  m_logSeen = log.size();
  return pages;
}

void CIndexSiteTest::MarkLogRead() { m_logSeen = s_site->ReadLog().size(); }

std::vector<std::string> CIndexSiteTest::PagesInLog(const std::string& log) const {
  const std::string key = "\"path\":\"/orvantis/";
  std::vector<std::string> pages;
  // A logged path of "/orvantis/sa2611.html" gives "sa2611.html", and "/orvantis/" gives an empty
  // name.
  for (size_t at = log.find(key, m_logSeen); at != std::string::npos; at = log.find(key, at + 1)) {
    const size_t name = at + key.size();
    pages.push_back(log.substr(name, log.find('"', name) - name));
  }
  return pages;
}

}  // namespace marvik::test
