// The check for new notices against the real index site: what it downloads, when it reports
// news, and the ID it leaves in data.ini, also when two checks overlap.
#include "marvik/notices/noticecheck.h"
#include "marvik/index/netdownloader.h"
#include "marvik/notices/noticefile.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace {

using marvik::test::CIndexSiteProcess;
using marvik::test::CScopedDataDir;

int InfoRequests(const CIndexSiteProcess& site) {
  const std::string log = site.ReadLog();
  int count = 0;
  for (size_t at = log.find("\"path\":\"/info.dat\""); at != std::string::npos;
       at = log.find("\"path\":\"/info.dat\"", at + 1)) {
    ++count;
  }
  return count;
}

// A data.ini whose notices URL is the site's info.dat, with `headline` lines added.
void WriteSettings(const CScopedDataDir& data, const CIndexSiteProcess& site, const std::string& headline) {
  const std::string ini = "[Headline]\r\nMain=" + site.Url() + "info.dat\r\n" + headline;
  ASSERT_TRUE(marvik::test::WriteFileBytes(data.File("data.ini"), ini));
}

struct CheckCase {
  const char* name;
  const char* headline;  // the [Headline] lines after Main=
  const char* fault;     // of /info.dat; "" for none
  bool news;
  const char* storedId;
  int requests;
};

void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class NoticeCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(NoticeCheckTest, ReportsAndStoresAsTheSettingsAndTheSiteSay) {
  const CheckCase& c = GetParam();
  CScopedDataDir data;
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  ASSERT_TRUE(site.SetInfoStamp("new"));
  if (*c.fault != '\0') {
    ASSERT_TRUE(site.SetFault("/info.dat", c.fault));
  }
  WriteSettings(data, site, c.headline);
  CAppSettings settings;
  std::optional<CNoticeCheck> check = CNoticeCheck::FromSettings(settings);
  bool news = false;
  if (check) {
    check->Fetch();
    news = check->Settle(settings);
  }
  EXPECT_EQ(news, c.news);
  EXPECT_EQ(settings.GetHeadlineID(), c.storedId);
  EXPECT_EQ(InfoRequests(site), c.requests);
  // What was stored is what the next start reads.
  EXPECT_EQ(CAppSettings().GetHeadlineID(), c.storedId);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoticeCheckTest,
    testing::Values(CheckCase{"NewStamp", "AutoCheck=enable\r\nID=old\r\n", "", true, "new", 1},
                    CheckCase{"SameStamp", "AutoCheck=enable\r\nID=new\r\n", "", false, "new", 1},
                    CheckCase{"AutoCheckOff", "AutoCheck=disable\r\nID=old\r\n", "", false, "old", 0},
                    CheckCase{"AutoCheckMissing", "ID=old\r\n", "", false, "old", 0},
                    CheckCase{"NoInfoDatAtAll", "AutoCheck=enable\r\nID=old\r\n", "drop", false, "old", 1}),
    [](const testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

// Two checks begun together (two tabs, or the blocking check beside a tab's): both see the old
// ID and fetch the new stamp, and only the first to settle reports it.
TEST(NoticeCheckOverlapTest, OnlyTheFirstToSettleReportsTheNews) {
  CScopedDataDir data;
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  ASSERT_TRUE(site.SetInfoStamp("new"));
  WriteSettings(data, site, "AutoCheck=enable\r\nID=old\r\n");
  CAppSettings settings;
  std::optional<CNoticeCheck> first = CNoticeCheck::FromSettings(settings);
  std::optional<CNoticeCheck> second = CNoticeCheck::FromSettings(settings);
  ASSERT_TRUE(first && second);
  first->Fetch();
  second->Fetch();
  EXPECT_TRUE(second->Settle(settings));
  EXPECT_FALSE(first->Settle(settings));
  EXPECT_EQ(settings.GetHeadlineID(), "new");
}

// A notices body over the download bound fails the download and keeps the earlier copy; one
// within it replaces the file.
TEST(NoticeDownloadTest, ABodyOverTheBoundKeepsTheEarlierCopy) {
  CScopedDataDir data;
  CIndexSiteProcess site;
  ASSERT_TRUE(site.IsRunning());
  const std::string path = CNoticeFile::Path();
  const std::string earlier = "earlier\r\n@h\r\n";
  ASSERT_TRUE(marvik::test::WriteFileBytes(path, earlier));

  ASSERT_TRUE(site.SetFault("/info.dat", "big:" + std::to_string(CNoticeFile::kMaxDownloadBytes + 1)));
  EXPECT_EQ(CNoticeFile::Download(site.Url() + "info.dat", path), FileDownloadResult::kFailed);
  EXPECT_EQ(marvik::test::ReadFileBytes(path), earlier);

  ASSERT_TRUE(site.SetFault("/info.dat", "big:" + std::to_string(CNoticeFile::kMaxDownloadBytes)));
  EXPECT_EQ(CNoticeFile::Download(site.Url() + "info.dat", path), FileDownloadResult::kWritten);
  EXPECT_NE(marvik::test::ReadFileBytes(path), earlier);
}

}  // namespace
