// The index store against the real index site: download, local copy, analysis.
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "tests/index/recordingnotifier.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/loopbackport.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

namespace {

using marvik::site::CSiteGenerator;
using marvik::site::SiteArticle;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;
using marvik::test::UnusedLoopbackPort;
using marvik::test::CRecordingNotifier;
using marvik::test::CScopedDataDir;
using marvik::test::ReadFileBytes;
using marvik::test::WriteFileBytes;

const std::string kDownloadFailed = "トップページのダウンロードに失敗しました。";
const std::string kOldCopy = "last good copy\r\n";

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

std::string Field(const std::optional<CArticle>& article, int (CArticle::*getter)(std::string&) const) {
  std::string value;
  if (article) ((*article).*getter)(value);
  return value;
}

class IndexStoreSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_site.IsRunning());
    marvik::SetNotifier(&m_notifier);
    SiteOptions options;
    options.baseUrl = m_site.Url();
    m_generator = std::make_unique<CSiteGenerator>(options);
  }
  void TearDown() override { marvik::SetNotifier(nullptr); }

  // Checks that articles [first, first + expected.size()) are `expected`, in page order.
  void ExpectArticles(int first, const std::vector<SiteArticle>& expected) {
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("article " + std::to_string(first + i));
      const std::optional<CArticle> article = m_store.GetArticle(first + static_cast<int>(i));
      ASSERT_TRUE(article);
      EXPECT_EQ(Field(article, &CArticle::GetUrl), expected[i].url);
      EXPECT_EQ(Field(article, &CArticle::GetDate), expected[i].dateKey);
      EXPECT_EQ(Field(article, &CArticle::GetSource), expected[i].source);
      EXPECT_NE(article->GetTime(), 0);
      EXPECT_EQ(m_store.FindIndex(Field(article, &CArticle::GetTitle)), first + static_cast<int>(i));
    }
  }

  CScopedDataDir m_data;
  CIndexSiteProcess m_site;
  CRecordingNotifier m_notifier;
  std::unique_ptr<CSiteGenerator> m_generator;
  CIndexStore m_store;
};

TEST_F(IndexStoreSiteTest, TopPageBecomesItsArticles) {
  EXPECT_EQ(m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse), 0);
  const auto expected = m_generator->TopArticles();
  ASSERT_EQ(m_store.GetCount(), static_cast<int>(expected.size()));
  ExpectArticles(0, expected);
  EXPECT_TRUE(m_notifier.Messages().empty());
  // The local copy is the page as sent, in text mode, named after the URL's path.
  const std::string copy = ReadFileBytes(m_data.File("_orvantis_.zel"));
  std::string expectedCopy;
  for (char c : m_generator->TopPage()) expectedCopy += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(copy, expectedCopy);
}

TEST_F(IndexStoreSiteTest, ArchiveMonthAndCrLfPagesAnalyseAlike) {
  const auto month = m_generator->ArchiveMonths().back();
  m_store.Load(m_site.TopUrl() + CSiteGenerator::ArchiveFileName(month), CIndexStore::kDownloadAndAnalyse);
  const auto archive = m_generator->ArchiveArticles(month.year, month.month);
  ASSERT_EQ(m_store.GetCount(), static_cast<int>(archive.size()));
  ExpectArticles(0, archive);

  m_store.Clear();
  m_store.Load(m_site.Url() + "crlf/", CIndexStore::kDownloadAndAnalyse);
  // Lines end in CR there, which only the headings notice: they still parse.
  ASSERT_EQ(m_store.GetCount(), static_cast<int>(m_generator->TopArticles().size()));
  EXPECT_NE(m_store.GetArticle(0)->GetTime(), 0);
}

TEST_F(IndexStoreSiteTest, LoadingTwiceDoublesWithZerosAppended) {
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  const int once = m_store.GetCount();
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  ASSERT_EQ(m_store.GetCount(), 2 * once);
  for (int i = 0; i < once; ++i) {
    const std::string first = Field(m_store.GetArticle(i), &CArticle::GetTitle);
    const std::string second = Field(m_store.GetArticle(once + i), &CArticle::GetTitle);
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_GT(second.size(), first.size());
    EXPECT_EQ(second.find_first_not_of('0', first.size()), std::string::npos);
  }
}

TEST_F(IndexStoreSiteTest, ErrorPageAddsNothingAndShowsNoMessage) {
  m_store.Load(m_site.TopUrl() + "sa9901.html", CIndexStore::kDownloadAndAnalyse);
  EXPECT_EQ(m_store.GetCount(), 0);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(IndexStoreSiteTest, FailedDownloadKeepsTheStoreAndTheLastGoodCopy) {
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  const int count = m_store.GetCount();
  const std::string goodCopy = ReadFileBytes(m_data.File("_orvantis_.zel"));
  ASSERT_TRUE(m_site.SetFault("/orvantis/", "drop"));
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  EXPECT_EQ(m_notifier.Messages(), std::vector<std::string>{kDownloadFailed});
  EXPECT_EQ(m_store.GetCount(), count);
  EXPECT_EQ(ReadFileBytes(m_data.File("_orvantis_.zel")), goodCopy);
}

// What the user sees of each network fault: the download message, with the previous local
// copy and the store as they were, or a normal load (an error page is a page).
TEST_F(IndexStoreSiteTest, NetworkFaultsShowTheDownloadMessageOrLoadNormally) {
  const int top = static_cast<int>(m_generator->TopArticles().size());
  constexpr int kBigPage = -1;  // as many articles as the page has URL lines
  const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/orvantis/";
  const struct {
    const char* name;
    std::string url;  // a path on the site, or a whole URL
    const char* fault;
    int timeoutMs;
    bool fails;
    int added;  // articles a successful load adds
  } cases[] = {
      {"connection refused", refused, "", 30000, true, 0},
      {"connection reset mid-body", "/orvantis/", "reset", 30000, true, 0},
      {"connection closed mid-body", "/orvantis/", "drop", 30000, true, 0},
      {"drip slower than the time-out", "/orvantis/", "drip:1000", 300, true, 0},
      {"no answer within the time-out", "/orvantis/", "stall:3000", 300, true, 0},
      {"endless body", "/orvantis/", "endless", 30000, true, 0},
      {"redirect loop", "/loop", "redirect:/loop", 30000, true, 0},
      {"page one byte over 64 MiB", "/big", "big:67108865", 30000, true, 0},
      {"drip within the time-out", "/orvantis/", "drip:1", 300, false, top},
      {"redirect followed", "/moved", "redirect:/orvantis/", 30000, false, top},
      {"404 page", "/orvantis/", "status:404", 30000, false, 0},
      {"500 page", "/orvantis/", "status:500", 30000, false, 0},
      {"empty body", "/orvantis/", "empty", 30000, false, 0},
      {"50 MB page", "/big", "big:50000000", 30000, false, kBigPage},
  };
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  ASSERT_EQ(m_store.GetCount(), top);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string url = c.url.starts_with("/") ? m_site.Url() + c.url.substr(1) : c.url;
    const std::string copy = CIndexStore::LocalCopyPath(url);
    ASSERT_TRUE(WriteFileBytes(copy, kOldCopy));
    ASSERT_TRUE(m_site.SetFault(c.url.starts_with("/") ? c.url : "/orvantis/", c.fault));
    const int before = m_store.GetCount();
    CNetDownloader::SetDefaultTimeout(c.timeoutMs);
    m_store.Load(url, CIndexStore::kDownloadAndAnalyse);
    CNetDownloader::SetDefaultTimeout(CNetDownloader::kDefaultTimeoutMs);
    const std::vector<std::string> messages = m_notifier.Messages();
    if (c.fails) {
      EXPECT_EQ(messages, std::vector<std::string>{kDownloadFailed});
      EXPECT_EQ(m_store.GetCount(), before);
      EXPECT_EQ(ReadFileBytes(copy), kOldCopy);
    } else {
      EXPECT_TRUE(messages.empty()) << messages.front();
      const std::string received = ReadFileBytes(copy);
      EXPECT_NE(received, kOldCopy);
      const int added = c.added == kBigPage ? static_cast<int>(Count(received, "</a><br><br>")) : c.added;
      EXPECT_GT(added, c.added == kBigPage ? 100000 : -1);
      EXPECT_EQ(m_store.GetCount(), before + added);
    }
    m_notifier.Clear();
    m_site.ClearFaults();
    std::remove(copy.c_str());
  }
}

TEST_F(IndexStoreSiteTest, ModesChooseDownloadAndAnalysis) {
  // Download only: the copy is written, nothing is added.
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadOnly);
  EXPECT_EQ(m_store.GetCount(), 0);
  EXPECT_FALSE(ReadFileBytes(m_data.File("_orvantis_.zel")).empty());
  // Analyse only: no request goes out, the existing copy is read.
  m_site.SetFault("/orvantis/", "status:500");
  m_store.Load(m_site.TopUrl(), CIndexStore::kAnalyseOnly);
  EXPECT_EQ(m_store.GetCount(), static_cast<int>(m_generator->TopArticles().size()));
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(IndexStoreSiteTest, NoMessageWhileShuttingDown) {
  ASSERT_TRUE(m_site.SetFault("/orvantis/", "stall:20000"));
  CNetDownloader::Shutdown();
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  CNetDownloader::Resume();
  EXPECT_TRUE(m_notifier.Messages().empty());
  EXPECT_EQ(m_store.GetCount(), 0);
}

}  // namespace
