#pragma once

#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace marvik::test {

// A test fixture whose whole suite shares one index-site server: each test starts with the
// site's faults cleared, data.ini of its own in a fresh data folder, and the index address set to
// the site's top page. A suite starts the server in its SetUpTestSuite with StartSite(args);
// a suite's own SetUp and TearDown call these first and last.
class CIndexSiteTest : public testing::Test {
 public:
  static void TearDownTestSuite();

 protected:
  static void StartSite(const std::vector<std::string>& args);

  void SetUp() override;
  void TearDown() override;

  // The pages under the site's top requested since SetUp or the last MarkLogRead(), in the order
  // the requests came: the page's name ("sa200306.html"), "" for the top page itself.
  std::vector<std::string> PagesRequested() const;
  // The same, and the next call starts after them.
  std::vector<std::string> TakePagesRequested();
  // Later PagesRequested() start from now.
  void MarkLogRead();

  static CIndexSiteProcess* s_site;
  CScopedDataDir m_data;
  CAppSettings m_settings{m_data.File("data.ini")};

 private:
  std::vector<std::string> PagesInLog(const std::string& log) const;

  size_t m_logSeen = 0;
};

}  // namespace marvik::test
