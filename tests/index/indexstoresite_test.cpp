// The index store against the real index site: download, local copy, analysis.
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "tests/index/recordingnotifier.h"
#include "tests/support/indexpage.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/loopbackport.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include <sys/stat.h>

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
// A local copy left by an earlier load: one article, stored with CR LF as downloads are.
const std::string kOldCopy =
    marvik::ToCrLf(marvik::test::indexpage::Heading("200205-221504") + marvik::test::indexpage::Source("Site A") +
                   marvik::test::indexpage::Entry("Saved story", "http://s/saved.html"));

// Counts matches that do not overlap, because the search goes on after the end of the last match:
// "aa" in "aaaa" is found at 0 and at 2, which gives 2. `part` must not be empty: an empty string
// would match at the same place for ever.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// Turns the getters' out-parameter form into a value that fits into one EXPECT line. The getter's
// int result is dropped, and a missing article gives "", so it shows as a failed comparison
// instead of a read of an empty optional.
std::string Field(const std::optional<CArticle>& article, int (CArticle::*getter)(std::string&) const) {
  std::string value;
  if (article) ((*article).*getter)(value);
  return value;
}

// Each test gets its own data folder, site process, recorder and store, so counts start at zero
// and no local copy is left from another test. The expected articles come from a generator running
// in the test itself, set up with the site's address so that its links equal those in the served
// pages.
class IndexStoreSiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_site.IsRunning());
    marvik::SetNotifier(&m_notifier);
    SiteOptions options;
    options.baseUrl = m_site.Url();
    m_generator = std::make_unique<CSiteGenerator>(options);
  }
  // The notifier is registered as a plain pointer to a member of this fixture, so it has to be
  // taken back here, before the fixture is destroyed.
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
      // Looks the article up by its own title. The answer must be its own position, so two
      // articles sharing a title would fail here for at least one of them.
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
  // Each LF gains a CR and other bytes pass unchanged, so the copy is longer than the page by the
  // number of its LFs: "a\nb\n" with 4 bytes becomes "a\r\nb\r\n" with 6.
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

  // Loads add to what the store holds, so without this the count below would include the archive
  // month.
  m_store.Clear();
  m_store.Load(m_site.Url() + "crlf/", CIndexStore::kDownloadAndAnalyse);
  // Lines end in CR there, which only the headings notice: they still parse.
  ASSERT_EQ(m_store.GetCount(), static_cast<int>(m_generator->TopArticles().size()));
  EXPECT_NE(m_store.GetArticle(0)->GetTime(), 0);
}

TEST_F(IndexStoreSiteTest, LoadingTwiceDoublesWithZerosAppended) {
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  // No Clear between the loads: the second one appends a full set after the first, so article i
  // and article once + i come from the same place on the page.
  const int once = m_store.GetCount();
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  ASSERT_EQ(m_store.GetCount(), 2 * once);
  for (int i = 0; i < once; ++i) {
    const std::string first = Field(m_store.GetArticle(i), &CArticle::GetTitle);
    const std::string second = Field(m_store.GetArticle(once + i), &CArticle::GetTitle);
    // The second title must be the first one plus at least one "0" and nothing else. For "Story",
    // "Story0" passes: the first five characters agree, 6 is more than 5, and no character from
    // position 5 on differs from "0". "Story1" fails the last check.
    EXPECT_EQ(second.substr(0, first.size()), first);
    EXPECT_GT(second.size(), first.size());
    EXPECT_EQ(second.find_first_not_of('0', first.size()), std::string::npos);
  }
}

// A page that cannot be had is the download message, and then the articles of its last good
// local copy, recorded with the copy's date so that the tree can say what it shows.
TEST_F(IndexStoreSiteTest, FailedDownloadShowsTheLastGoodCopyWithItsDate) {
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  const int count = m_store.GetCount();
  EXPECT_TRUE(m_store.SavedCopies().empty());
  const std::string copy = m_data.File("_orvantis_.zel");
  const std::string goodCopy = ReadFileBytes(copy);
  const marvik::CTime written = marvik::MakeLocalTime(2026, 12, 24, 10, 0, 0);
  // Gives the copy a known age. last_write_time takes the file clock, whose epoch may differ from
  // the system clock's, so the seconds are converted first.
  std::filesystem::last_write_time(copy, std::chrono::file_clock::from_sys(std::chrono::sys_seconds(
                                             std::chrono::seconds(written))));
  ASSERT_TRUE(m_site.SetFault("/orvantis/", "drop"));
  m_store.Clear();
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  EXPECT_EQ(m_notifier.Messages(), std::vector<std::string>{kDownloadFailed});
  EXPECT_EQ(m_store.GetCount(), count);
  ExpectArticles(0, m_generator->TopArticles());
  EXPECT_EQ(ReadFileBytes(copy), goodCopy);
  const std::vector<CSavedCopy> saved = m_store.SavedCopies();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].strUrl, m_site.TopUrl());
  EXPECT_EQ(saved[0].time, written);
  EXPECT_EQ(SavedCopyStatusText(saved), "保存済みのコピー (2026/12/24 10:00) を表示しています");
  m_store.Clear();
  EXPECT_TRUE(m_store.SavedCopies().empty());
}

// What the user sees of each network fault: the download message and the last good copy, the
// last good copy alone for an error answer, or a normal load.
TEST_F(IndexStoreSiteTest, NetworkFaultsShowTheDownloadMessageOrLoadNormally) {
  const int top = static_cast<int>(m_generator->TopArticles().size());
  constexpr int kBigPage = -1;  // as many articles as the page has URL lines
  enum Outcome { kFails, kErrorAnswer, kLoads };
  const std::string refused = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/orvantis/";
  const struct {
    const char* name;
    std::string url;  // a path on the site, or a whole URL
    const char* fault;
    int timeoutMs;
    Outcome outcome;
    int added;  // articles a successful load adds
  } cases[] = {
      {"connection refused", refused, "", 30000, kFails, 0},
      {"connection reset mid-body", "/orvantis/", "reset", 30000, kFails, 0},
      {"connection closed mid-body", "/orvantis/", "drop", 30000, kFails, 0},
      {"drip slower than the time-out", "/orvantis/", "drip:1000", 300, kFails, 0},
      {"no answer within the time-out", "/orvantis/", "stall:3000", 300, kFails, 0},
      {"endless body", "/orvantis/", "endless", 30000, kFails, 0},
      {"redirect loop", "/loop", "redirect:/loop", 30000, kFails, 0},
      {"page one byte over 64 MiB", "/big", "big:67108865", 30000, kFails, 0},
      {"404 page", "/orvantis/", "status:404", 30000, kErrorAnswer, 0},
      {"500 page", "/orvantis/", "status:500", 30000, kErrorAnswer, 0},
      {"503 page", "/orvantis/", "status:503", 30000, kErrorAnswer, 0},
      {"redirect to a 404 page", "/moved", "redirect:/orvantis/sa9901.html", 30000, kErrorAnswer, 0},
      {"drip within the time-out", "/orvantis/", "drip:1", 300, kLoads, top},
      {"redirect followed", "/moved", "redirect:/orvantis/", 30000, kLoads, top},
      {"empty body", "/orvantis/", "empty", 30000, kLoads, 0},
      {"50 MB page", "/big", "big:50000000", 30000, kLoads, kBigPage},
  };
  // The store is not cleared between cases. Articles and saved copies pile up, so the cases check
  // growth from `before` and `savedBefore`, not totals.
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  ASSERT_EQ(m_store.GetCount(), top);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Url() ends in a slash and the path begins with one, so the path's own is dropped. The
    // refused case is a whole URL on another port and stays as it is.
    const std::string url = c.url.starts_with("/") ? m_site.Url() + c.url.substr(1) : c.url;
    const std::string copy = CIndexStore::LocalCopyPath(url);
    ASSERT_TRUE(WriteFileBytes(copy, kOldCopy));
    ASSERT_TRUE(m_site.SetFault(c.url.starts_with("/") ? c.url : "/orvantis/", c.fault));
    const int before = m_store.GetCount();
    const size_t savedBefore = m_store.SavedCopies().size();
    CNetDownloader::SetDefaultTimeout(c.timeoutMs);
    m_store.Load(url, CIndexStore::kDownloadAndAnalyse);
    // The default time-out belongs to the whole process. It is put back before the checks, because
    // a failing ASSERT leaves the test at once and later tests would run with the shortened one.
    CNetDownloader::SetDefaultTimeout(CNetDownloader::kDefaultTimeoutMs);
    const std::vector<std::string> messages = m_notifier.Messages();
    if (c.outcome != kLoads) {
      EXPECT_EQ(messages, c.outcome == kFails ? std::vector<std::string>{kDownloadFailed} : std::vector<std::string>{});
      EXPECT_EQ(ReadFileBytes(copy), kOldCopy);
      ASSERT_EQ(m_store.GetCount(), before + 1) << "the saved copy's one article";
      EXPECT_EQ(Field(m_store.GetArticle(before), &CArticle::GetUrl), "http://s/saved.html");
      // A fallback adds an entry of its own even when the same URL is already listed: the reset
      // and the drop case both load /orvantis/, and each lengthens the list by one.
      ASSERT_EQ(m_store.SavedCopies().size(), savedBefore + 1);
      EXPECT_EQ(m_store.SavedCopies().back().strUrl, url);
    } else {
      // front() is evaluated only when the check fails, that is, when there is at least one
      // message.
      EXPECT_TRUE(messages.empty()) << messages.front();
      const std::string received = ReadFileBytes(copy);
      EXPECT_NE(received, kOldCopy);
      // The big page's article count is not known beforehand, so it is read off the received copy.
      // The ending searched for closes an article's URL line: kOldCopy holds it once, since its
      // site link is followed by a single break.
      const int added = c.added == kBigPage ? static_cast<int>(Count(received, "</a><br><br>")) : c.added;
      // Guards against a big page with few articles, whose count would still match itself. For the
      // other cases the bound is -1, so an empty page with 0 articles passes.
      EXPECT_GT(added, c.added == kBigPage ? 100000 : -1);
      EXPECT_EQ(m_store.GetCount(), before + added);
      EXPECT_EQ(m_store.SavedCopies().size(), savedBefore);
    }
    m_notifier.Clear();
    m_site.ClearFaults();
    std::remove(copy.c_str());
  }
}

// Where no local copy exists yet, an error page is stored and analysed like any page: it adds
// nothing and is no saved copy.
TEST_F(IndexStoreSiteTest, ErrorPageWithoutACopyIsAnalysedAsAPage) {
  const std::vector<std::string> faults = {"", "status:500"};  // the month is missing: a 404 page
  for (const std::string& fault : faults) {
    SCOPED_TRACE(fault);
    ASSERT_TRUE(m_site.SetFault("/orvantis/sa9901.html", fault));
    m_store.Load(m_site.TopUrl() + "sa9901.html", CIndexStore::kDownloadAndAnalyse);
    EXPECT_EQ(m_store.GetCount(), 0);
    EXPECT_TRUE(m_notifier.Messages().empty());
    EXPECT_TRUE(m_store.SavedCopies().empty());
    EXPECT_NE(ReadFileBytes(m_data.File("_orvantis_sa9901.html.zel")).find("<html"), std::string::npos);
    // Without this the second round would find a copy on disk and become the case of an error
    // answer that keeps the old copy.
    std::remove(m_data.File("_orvantis_sa9901.html.zel").c_str());
  }
}

TEST_F(IndexStoreSiteTest, ModesChooseDownloadAndAnalysis) {
  // Download only: the copy is written, nothing is added.
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadOnly);
  EXPECT_EQ(m_store.GetCount(), 0);
  EXPECT_FALSE(ReadFileBytes(m_data.File("_orvantis_.zel")).empty());
  // Analyse only: no request goes out, the existing copy is read.
  m_site.SetFault("/orvantis/", "status:500");
  // Depends on the download-only load above, which left the copy that is analysed here.
  m_store.Load(m_site.TopUrl(), CIndexStore::kAnalyseOnly);
  EXPECT_EQ(m_store.GetCount(), static_cast<int>(m_generator->TopArticles().size()));
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// A 304 that names no copy is a failed download and writes no copy; an empty file, which such
// an answer left behind before, is never shown as the last good copy.
TEST_F(IndexStoreSiteTest, NotModifiedWithoutACopyAndEmptyCopiesAreNoGoodCopy) {
  const std::string copy = m_data.File("_orvantis_.zel");
  const struct {
    const char* name;
    const char* fault;
    bool emptyCopy;  // an empty file is there before the load
  } cases[] = {
      {"304 to a request without validators, no copy", "status:304", false},
      {"304 over an empty copy", "status:304", true},
      {"connection dropped over an empty copy", "drop", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(copy);
    if (c.emptyCopy) {
      ASSERT_TRUE(WriteFileBytes(copy, ""));
    }
    ASSERT_TRUE(m_site.SetFault("/orvantis/", c.fault));
    m_store.Clear();
    m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
    EXPECT_EQ(m_notifier.Messages(), std::vector<std::string>{kDownloadFailed});
    EXPECT_EQ(m_store.GetCount(), 0);
    EXPECT_TRUE(m_store.SavedCopies().empty());
    EXPECT_EQ(std::filesystem::exists(copy), c.emptyCopy);
    m_notifier.Clear();
  }
}

// A copy that cannot be written is reported as such, with its path and the reason; the last
// good copy stands in for the page.
TEST_F(IndexStoreSiteTest, CopyThatCannotBeWrittenSaysSoWithThePathAndTheReason) {
  const std::string copy = m_data.File("_orvantis_.zel");
  ASSERT_TRUE(WriteFileBytes(copy, kOldCopy));
  ::chmod(m_data.Path().c_str(), 0555);  // read-only, even for the super-user
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  ::chmod(m_data.Path().c_str(), 0755);
  EXPECT_EQ(m_notifier.Messages(),
            std::vector<std::string>{"保存済みのコピーを書き込めませんでした: " + copy + " (Permission denied)"});
  ASSERT_EQ(m_store.GetCount(), 1);
  EXPECT_EQ(Field(m_store.GetArticle(0), &CArticle::GetUrl), "http://s/saved.html");
  EXPECT_EQ(m_store.SavedCopies().size(), 1u);
  EXPECT_EQ(ReadFileBytes(copy), kOldCopy);
}

TEST_F(IndexStoreSiteTest, NoMessageWhileShuttingDown) {
  ASSERT_TRUE(m_site.SetFault("/orvantis/", "stall:20000"));
  // Shutdown works on the whole process, so Resume comes right after the load and before the
  // checks. The data folder holds no copy yet, so the refused load has nothing to fall back to and
  // the count stays 0.
  CNetDownloader::Shutdown();
  m_store.Load(m_site.TopUrl(), CIndexStore::kDownloadAndAnalyse);
  CNetDownloader::Resume();
  EXPECT_TRUE(m_notifier.Messages().empty());
  EXPECT_EQ(m_store.GetCount(), 0);
}

}  // namespace
