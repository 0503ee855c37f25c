// The archive range loader against the real index site: which pages a range requests, the
// order the months land in the store, the range filter, failures and the item table.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "marvik/settings/appsettings.h"
#include "tests/index/recordingnotifier.h"
#include "tests/index/storerows.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/indexsitetest.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace {

using marvik::CTime;
using marvik::site::CSiteGenerator;
using marvik::site::SiteArticle;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteTest;
using marvik::test::CRecordingNotifier;

const std::string kDownloadFailed = "トップページのダウンロードに失敗しました。";

// The site's archive spans 2002-07 to 2003-06, so ranges can cross a year end.
const std::vector<std::string> kSiteArgs = {"--last-month", "2003-06", "--months", "12"};

CTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return marvik::MakeLocalTime(year, month, day, hour, minute, 0);
}

std::string Field(const std::optional<CArticle>& article, int (CArticle::*getter)(std::string&) const) {
  std::string value;
  if (article) ((*article).*getter)(value);
  return value;
}

// Records each message with the store's article count at that moment, which shows where in
// the sequence of months the message came.
class CPlacedMessages final : public marvik::INotifier {
 public:
  explicit CPlacedMessages(CIndexStore& store) : m_store(store) {}
  void ShowMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_messages.emplace_back(text, m_store.GetCount());
  }
  void ShowStatusText(const std::string&) override {}
  std::vector<std::pair<std::string, int>> Messages() const {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

 private:
  CIndexStore& m_store;
  mutable std::mutex m_mutex;
  std::vector<std::pair<std::string, int>> m_messages;
};

class ArchiveLoaderTest : public CIndexSiteTest {
 protected:
  static void SetUpTestSuite() {
    StartSite(kSiteArgs);
    SiteOptions options;
    options.lastYear = 2003;
    options.lastMonth = 6;
    options.months = 12;
    options.baseUrl = s_site->Url();
    s_generator = new CSiteGenerator(options);
  }
  static void TearDownTestSuite() {
    delete s_generator;
    s_generator = nullptr;
    CIndexSiteTest::TearDownTestSuite();
  }

  void SetUp() override {
    CIndexSiteTest::SetUp();
    marvik::SetNotifier(&m_notifier);
  }
  void TearDown() override {
    marvik::SetNotifier(nullptr);
    CIndexSiteTest::TearDown();
  }

  // The archive pages requested since the last call, in the order the requests arrived.
  std::vector<std::string> NewArchiveRequests() {
    std::vector<std::string> names;
    for (const std::string& page : TakePagesRequested()) {
      if (page.compare(0, 2, "sa") == 0) names.push_back(page);
    }
    return names;
  }

  static std::vector<SiteArticle> ArticlesOf(const std::vector<SiteMonth>& months) {
    std::vector<SiteArticle> articles;
    for (const SiteMonth& m : months) {
      const auto page = s_generator->ArchiveArticles(m.year, m.month);
      articles.insert(articles.end(), page.begin(), page.end());
    }
    return articles;
  }

  // Checks that the store holds exactly `expected`, in that order.
  void ExpectStoreHolds(const std::vector<SiteArticle>& expected) {
    ASSERT_EQ(m_store.GetCount(), static_cast<int>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
      SCOPED_TRACE("article " + std::to_string(i));
      const std::optional<CArticle> article = m_store.GetArticle(static_cast<int>(i));
      ASSERT_TRUE(article);
      EXPECT_EQ(Field(article, &CArticle::GetUrl), expected[i].url);
      EXPECT_EQ(Field(article, &CArticle::GetDate), expected[i].dateKey);
      EXPECT_EQ(Field(article, &CArticle::GetSource), expected[i].source);
    }
  }

  static CSiteGenerator* s_generator;
  CIndexStore m_store;
  CArchiveLoader m_loader{&m_store, &m_settings};
  CRecordingNotifier m_notifier;
};

CSiteGenerator* ArchiveLoaderTest::s_generator = nullptr;

TEST_F(ArchiveLoaderTest, RangeLoadsEachOfItsMonthsInOrder) {
  const struct {
    const char* name;
    CTime from, to;
    int result;
    std::vector<SiteMonth> months;
  } cases[] = {
      {"across the year end", At(2002, 11, 15), At(2003, 2, 3), 0, {{2002, 11}, {2002, 12}, {2003, 1}, {2003, 2}}},
      {"within one month", At(2003, 3, 2), At(2003, 3, 28, 23, 59), 0, {{2003, 3}}},
      {"ending at the first minute of a month", At(2003, 4, 30, 23, 59), At(2003, 5, 1), 0, {{2003, 4}, {2003, 5}}},
      {"starting before 2000", At(1999, 11, 10), At(2000, 2, 5), 0, {{2000, 1}, {2000, 2}}},
      {"no range", 0, 0, 0, {}},
      {"reversed", At(2003, 2, 3), At(2002, 11, 15), -1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_store.Clear();
    EXPECT_EQ(m_loader.LoadRange(c.from, c.to), c.result);

    CTime from = -1;
    CTime to = -1;
    m_loader.GetRange(from, to);
    EXPECT_EQ(from, c.from);
    EXPECT_EQ(to, c.to);

    // Downloads overlap, so the requests may arrive in any order; the store must not.
    std::vector<std::string> expectedPages;
    for (const SiteMonth& m : c.months) expectedPages.push_back(CSiteGenerator::ArchiveFileName(m));
    std::vector<std::string> requested = NewArchiveRequests();
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, expectedPages);
    ExpectStoreHolds(ArticlesOf(c.months));
  }
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(ArchiveLoaderTest, MonthPageNames) {
  const struct {
    int year, month;
    std::vector<std::string> requested;
  } cases[] = {
      {2000, 1, {"sa0001.html"}},  {2005, 7, {"sa0507.html"}}, {2009, 9, {"sa0909.html"}},
      {2010, 10, {"sa1010.html"}}, {2002, 12, {"sa0212.html"}},
      {1999, 12, {}},  // no two-digit name exists before 2000
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(m_loader.LoadMonth(c.year, c.month), 0);
    EXPECT_EQ(NewArchiveRequests(), c.requested);
  }
  // Months outside the site's span are error pages: analysed, no article, no message.
  ExpectStoreHolds(ArticlesOf({{2002, 12}}));
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(ArchiveLoaderTest, GetArticleKeepsTheRangeStrictlyAndAlwaysShowsUndatedArticles) {
  const CTime from = At(2002, 8, 1, 12, 0);
  const CTime to = At(2002, 8, 31, 12, 0);
  const struct {
    const char* dateKey;
    bool inRange, noRange, reversed;
  } rows[] = {
      {"200207-311300", false, true, false},  // before the range
      {"200208-011200", false, true, false},  // at its start
      {"200208-011201", true, true, false},
      {"200208-311159", true, true, false},
      {"200208-311200", false, true, false},  // at its end
      {"", true, true, true},                 // no time
  };
  const struct {
    const char* name;
    CTime from, to;
  } ranges[] = {{"in range", from, to}, {"no range", 0, 0}, {"reversed", to, from}};
  for (size_t r = 0; r < std::size(ranges); ++r) {
    SCOPED_TRACE(ranges[r].name);
    m_store.Clear();
    m_loader.LoadRange(ranges[r].from, ranges[r].to);
    const int first = m_store.GetCount();
    for (const auto& row : rows) m_store.AddArticle(row.dateKey, "source", std::string("story ") + row.dateKey, "http://x/");
    for (size_t i = 0; i < std::size(rows); ++i) {
      SCOPED_TRACE(rows[i].dateKey);
      const bool expected = r == 0 ? rows[i].inRange : r == 1 ? rows[i].noRange : rows[i].reversed;
      const std::optional<CArticle> article = m_loader.GetArticle(first + static_cast<int>(i));
      EXPECT_EQ(article.has_value(), expected);
      if (article) {
        EXPECT_EQ(Field(article, &CArticle::GetTitle),
                  Field(m_store.GetArticle(first + static_cast<int>(i)), &CArticle::GetTitle));
      }
    }
    EXPECT_FALSE(m_loader.GetArticle(m_store.GetCount()));
  }
}

TEST_F(ArchiveLoaderTest, GetUrlByStoredTitle) {
  m_store.AddArticle("200208-011200", "source", "story", "http://x/1");
  m_store.AddArticle("200208-011200", "source", "story", "http://x/2");
  m_store.AddArticle("200208-011200", "source", "no address", "");
  const struct {
    const char* title;
    const char* url;
  } cases[] = {{"story", "http://x/1"}, {"story0", "http://x/2"}, {"no address", ""}, {"not stored", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    EXPECT_EQ(m_loader.GetUrl(c.title), c.url);
  }
}

TEST_F(ArchiveLoaderTest, FailedMonthIsReportedInItsPlaceAndTheOthersLoad) {
  const struct {
    const char* name;
    const char* fault;
    bool reported;
  } cases[] = {{"error status", "status:404", false}, {"connection dropped", "drop", true}};
  CPlacedMessages placed(m_store);
  marvik::SetNotifier(&placed);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_store.Clear();
    ASSERT_TRUE(s_site->SetFault("/orvantis/sa0301.html", c.fault));
    const auto before = placed.Messages().size();
    EXPECT_EQ(m_loader.LoadRange(At(2002, 11, 15), At(2003, 2, 3)), 0);

    // The failed month adds nothing, and its message comes after the months before it.
    ExpectStoreHolds(ArticlesOf({{2002, 11}, {2002, 12}, {2003, 2}}));
    const auto messages = placed.Messages();
    std::vector<std::pair<std::string, int>> expected;
    if (c.reported) expected.emplace_back(kDownloadFailed, static_cast<int>(ArticlesOf({{2002, 11}, {2002, 12}}).size()));
    EXPECT_EQ(std::vector(messages.begin() + static_cast<std::ptrdiff_t>(before), messages.end()), expected);
  }
}

// A month that drips a byte a second fails at the low-speed limit: the range load goes on to its
// end, with the other months and that month's download message in its place.
TEST_F(ArchiveLoaderTest, DrippingMonthFailsAndTheOthersLoad) {
  CPlacedMessages placed(m_store);
  marvik::SetNotifier(&placed);
  const CTransferLimits limits = CNetDownloader::DefaultLimits();
  CNetDownloader::SetDefaultLimits({1024, 2, 0});
  ASSERT_TRUE(s_site->SetFault("/orvantis/sa0301.html", "trickle:1000"));
  // Should the drip never end, the load is cancelled long after the limit, and the test fails.
  std::promise<void> ended;
  std::thread guard([this, done = ended.get_future()] {
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) m_loader.CancelRangeLoad();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(m_loader.LoadRange(At(2002, 11, 15), At(2003, 2, 3)), 0);
  const auto took = std::chrono::steady_clock::now() - start;
  ended.set_value();
  guard.join();
  CNetDownloader::SetDefaultLimits(limits);
  EXPECT_LT(took, std::chrono::seconds(15));
  EXPECT_FALSE(m_loader.LastRangeLoad().cancelled);
  ExpectStoreHolds(ArticlesOf({{2002, 11}, {2002, 12}, {2003, 2}}));
  const std::vector<std::pair<std::string, int>> expected = {
      {kDownloadFailed, static_cast<int>(ArticlesOf({{2002, 11}, {2002, 12}}).size())}};
  EXPECT_EQ(placed.Messages(), expected);
}

// A month that cannot be had is shown from its last good local copy, in its place among the
// months, and recorded as a saved copy.
TEST_F(ArchiveLoaderTest, MonthThatCannotBeHadShowsItsLastGoodCopy) {
  const struct {
    const char* name;
    const char* fault;
    bool reported;
  } cases[] = {{"error status", "status:500", false}, {"connection dropped", "drop", true}};
  const std::vector<SiteMonth> months = {{2002, 11}, {2002, 12}, {2003, 1}, {2003, 2}};
  ASSERT_EQ(m_loader.LoadRange(At(2002, 11, 15), At(2003, 2, 3)), 0);
  ExpectStoreHolds(ArticlesOf(months));
  EXPECT_TRUE(m_store.SavedCopies().empty());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_store.Clear();
    m_notifier.Clear();
    ASSERT_TRUE(s_site->SetFault("/orvantis/sa0301.html", c.fault));
    EXPECT_EQ(m_loader.LoadRange(At(2002, 11, 15), At(2003, 2, 3)), 0);
    ExpectStoreHolds(ArticlesOf(months));
    const std::vector<CSavedCopy> saved = m_store.SavedCopies();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].strUrl, s_site->TopUrl() + "sa0301.html");
    EXPECT_EQ(m_notifier.Messages().size(), c.reported ? 1u : 0u);
  }
}

TEST(SavedCopyTextTest, TellsTheDatesOfTheSavedCopies) {
  const marvik::CTime morning = marvik::MakeLocalTime(2026, 12, 24, 9, 5, 0);
  const marvik::CTime evening = marvik::MakeLocalTime(2026, 12, 24, 18, 30, 59);
  const struct {
    const char* name;
    std::vector<CSavedCopy> copies;
    std::string text;
  } cases[] = {
      {"none", {}, ""},
      {"one", {{"u", morning}}, "保存済みのコピー (2026/12/24 09:05) を表示しています"},
      {"two of one minute", {{"u", morning}, {"v", morning + 30}}, "保存済みのコピー (2 ページ、2026/12/24 09:05) を表示しています"},
      {"three, newest first", {{"u", evening}, {"v", morning}, {"w", evening}},
       "保存済みのコピー (3 ページ、2026/12/24 09:05 から 2026/12/24 18:30) を表示しています"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SavedCopyStatusText(c.copies), c.text);
  }
}

// Removes every local copy and its validators, so that the next load downloads every page.
void RemoveLocalCopies(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".zel") || name.ends_with(".zel.etag")) std::filesystem::remove(entry.path());
  }
}

// LoadRange against LoadMonth for one month after another, from the same state of the site and
// of the local copies: the same rows (order, "0"-suffixed titles, times), the same messages at
// the same points, the same saved copies, whatever the number of jobs and whichever months fail,
// have no articles, or repeat titles of the months (and of the top page) before them.
TEST_F(ArchiveLoaderTest, ParallelRangeLoadEqualsMonthByMonth) {
  const struct {
    const char* name;
    int jobs;
    SiteMonth first, last;
    std::vector<std::pair<SiteMonth, const char*>> faults;
    bool bSavedCopies;  // the months were loaded once before, so failed ones have a copy
    bool bRevalidated;  // the parallel load finds the copies the month-by-month load left
  } cases[] = {
      {"four jobs", 4, {2002, 9}, {2003, 2}, {}, false, false},
      {"one job", 1, {2002, 9}, {2003, 2}, {}, false, false},
      {"more jobs than months", 16, {2002, 9}, {2003, 2}, {}, false, false},
      {"every month answered 304", 4, {2002, 9}, {2003, 2}, {}, false, true},
      {"failed months", 3, {2002, 9}, {2003, 3},
       {{{2002, 10}, "drop"}, {{2002, 12}, "status:404"}, {{2003, 3}, "reset"}}, false, false},
      {"failed months shown from saved copies", 4, {2002, 9}, {2003, 3},
       {{{2002, 10}, "reset"}, {{2003, 1}, "status:500"}, {{2003, 2}, "drop"}}, true, false},
      {"months without articles", 2, {2002, 4}, {2002, 10}, {{{2002, 8}, "empty"}}, false, false},
  };
  int repeated = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_settings.SetArchiveJobs(c.jobs);
    RemoveLocalCopies(m_data.Path());
    const CTime from = At(c.first.year, c.first.month, 10);
    const CTime to = At(c.last.year, c.last.month, 20);
    if (c.bSavedCopies) {
      CIndexStore primed;
      CArchiveLoader(&primed, &m_settings).LoadRange(from, to);
    }
    for (const auto& [month, fault] : c.faults) {
      ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName(month), fault));
    }

    // The top page first, so that archive titles also collide with titles already stored.
    CIndexStore sequential;
    CPlacedMessages sequentialMessages(sequential);
    marvik::SetNotifier(&sequentialMessages);
    CArchiveLoader reference(&sequential, &m_settings);
    sequential.Load(s_site->TopUrl(), CIndexStore::kDownloadAndAnalyse);
    for (int year = c.first.year, month = c.first.month; year * 12 + month <= c.last.year * 12 + c.last.month;) {
      reference.LoadMonth(year, month);
      if (++month > 12) month = 1, ++year;
    }
    if (!c.bSavedCopies && !c.bRevalidated) RemoveLocalCopies(m_data.Path());

    CIndexStore parallel;
    CPlacedMessages parallelMessages(parallel);
    marvik::SetNotifier(&parallelMessages);
    CArchiveLoader loader(&parallel, &m_settings);
    parallel.Load(s_site->TopUrl(), CIndexStore::kDownloadAndAnalyse);
    ASSERT_EQ(loader.LoadRange(from, to), 0);
    marvik::SetNotifier(&m_notifier);
    s_site->ClearFaults();

    const std::vector<std::string> rows = marvik::test::StoreRows(sequential);
    EXPECT_EQ(marvik::test::RowsDifference(marvik::test::StoreRows(parallel), rows), "");
    EXPECT_EQ(parallelMessages.Messages(), sequentialMessages.Messages());
    std::vector<std::string> savedSequential;
    std::vector<std::string> savedParallel;
    for (const CSavedCopy& copy : sequential.SavedCopies()) savedSequential.push_back(copy.strUrl);
    for (const CSavedCopy& copy : parallel.SavedCopies()) savedParallel.push_back(copy.strUrl);
    EXPECT_EQ(savedParallel, savedSequential);
    EXPECT_EQ(savedParallel.empty(), !c.bSavedCopies);
    // Only broken transfers are reported; error answers and empty pages are documents.
    size_t broken = 0;
    for (const auto& [month, fault] : c.faults) broken += std::string(fault) == "drop" || std::string(fault) == "reset";
    EXPECT_EQ(sequentialMessages.Messages().size(), broken);
    const CArchiveLoader::RangeLoadOutcome outcome = loader.LastRangeLoad();
    EXPECT_EQ(outcome.done, outcome.months);
    EXPECT_FALSE(outcome.cancelled);
    for (int i = 0; i < sequential.GetCount(); ++i) {
      const std::string title = std::string(sequential.GetArticle(i)->Title());
      const std::string unsuffixed = title.substr(0, title.find_last_not_of('0') + 1);
      if (unsuffixed != title && sequential.FindIndex(unsuffixed) >= 0) ++repeated;
    }
  }
  EXPECT_GT(repeated, 0) << "the pages repeat no title, so the \"0\" suffixes go untested";
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// Months downloaded at once each keep a local copy of their own, also where their URLs differ
// only in the query, and where the index URL has no scheme (it is http for the download and
// for the copies' names alike).
TEST_F(ArchiveLoaderTest, MonthsKeepLocalCopiesOfTheirOwn) {
  const std::string hostAndPort = s_site->Url().substr(std::string("http://").size());
  const struct {
    const char* name;
    std::string indexUrl;
    std::string copyPrefix;  // the months' copies: this + the archive file name + ".zel"
  } cases[] = {
      {"query form", s_site->Url() + "index.cgi?path=/orvantis/", "_index.cgi#%3Fpath=%2Forvantis%2F"},
      {"no scheme", hostAndPort + "orvantis/", "_orvantis_"},
  };
  const std::vector<SiteMonth> months = {{2002, 9}, {2002, 10}, {2002, 11}, {2002, 12}, {2003, 1}, {2003, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_settings.SetZelURL(c.indexUrl);
    m_store.Clear();
    ASSERT_EQ(m_loader.LoadRange(At(2002, 9, 10), At(2003, 2, 20)), 0);
    ExpectStoreHolds(ArticlesOf(months));
    EXPECT_TRUE(m_notifier.Messages().empty());
    for (const SiteMonth& m : months) {
      const std::string copy = m_data.File(c.copyPrefix + CSiteGenerator::ArchiveFileName(m) + ".zel");
      EXPECT_EQ(marvik::test::ReadFileBytes(copy), marvik::ToCrLf(*s_generator->ArchivePage(m.year, m.month))) << copy;
    }
    // The top page under the same index URL has its own copy too.
    m_store.Clear();
    m_store.Load(c.indexUrl, CIndexStore::kDownloadAndAnalyse);
    EXPECT_EQ(m_store.GetCount(), static_cast<int>(s_generator->TopArticles().size()));
    EXPECT_FALSE(std::filesystem::exists(m_data.File(".zel")));
  }
}

// The range loader has more threads than downloads, but the Jobs setting still bounds the
// downloads under way: with every month stalled, exactly that many requests arrive (for the
// first months; connections made at once may arrive in any order), and the cancel also ends
// the threads still waiting for a turn.
TEST_F(ArchiveLoaderTest, JobsBoundTheDownloadsUnderWay) {
  const std::vector<SiteMonth> months = {{2003, 1}, {2003, 2}, {2003, 3}, {2003, 4}, {2003, 5}, {2003, 6}};
  for (const SiteMonth& m : months) {
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName(m), "stall:20000"));
  }
  for (const int jobs : {1, 2, 5}) {
    SCOPED_TRACE(jobs);
    m_settings.SetArchiveJobs(jobs);
    m_store.Clear();
    auto load = std::async(std::launch::async, [&] { return m_loader.LoadRange(At(2003, 1, 1), At(2003, 6, 30)); });
    std::vector<std::string> requested;
    for (int wait = 0; wait < 400 && requested.size() < static_cast<size_t>(jobs); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
      const std::vector<std::string> more = NewArchiveRequests();
      requested.insert(requested.end(), more.begin(), more.end());
    }
    // Kept: room for any request over the bound to arrive; the stalled downloads give no later event.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const std::vector<std::string> more = NewArchiveRequests();
    requested.insert(requested.end(), more.begin(), more.end());
    std::vector<std::string> first;
    for (int i = 0; i < jobs; ++i) first.push_back(CSiteGenerator::ArchiveFileName(months[static_cast<size_t>(i)]));
    std::sort(requested.begin(), requested.end());
    EXPECT_EQ(requested, first);
    m_loader.CancelRangeLoad();
    ASSERT_EQ(load.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(load.get(), 0);
    EXPECT_EQ(m_store.GetCount(), 0);
    EXPECT_TRUE(m_loader.LastRangeLoad().cancelled);
  }
  EXPECT_TRUE(m_notifier.Messages().empty());
}

TEST_F(ArchiveLoaderTest, ShutdownEndsTheLoadQuietly) {
  // More months than downloads at once, every one stalled: the running downloads must be cut
  // short and the rest must fail at once, all without a message.
  for (int month = 1; month <= 6; ++month) {
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName({2003, month}), "stall:20000"));
  }
  const std::string firstMonth = "/orvantis/" + CSiteGenerator::ArchiveFileName({2003, 1});
  const size_t before = s_site->RequestCount(firstMonth);
  std::thread closer([&] {
    EXPECT_TRUE(s_site->WaitForRequestCount(firstMonth, before + 1));  // the downloads are held
    CNetDownloader::Shutdown();
  });
  const int result = m_loader.LoadRange(At(2003, 1, 1), At(2003, 6, 30));
  closer.join();
  CNetDownloader::Resume();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(m_store.GetCount(), 0);
  EXPECT_TRUE(m_notifier.Messages().empty());

  // Nothing of the aborted load lingers: the next one loads normally.
  s_site->ClearFaults();
  m_loader.LoadRange(At(2003, 1, 1), At(2003, 1, 31));
  ExpectStoreHolds(ArticlesOf({{2003, 1}}));
}

// A cancel while months are still arriving: the months added before stay, the rest are dropped,
// no local copy is replaced by part of a page, and the next load is not affected.
TEST_F(ArchiveLoaderTest, CancelKeepsTheMonthsDoneAndNoHalfWrittenCopy) {
  const std::vector<SiteMonth> months = {{2003, 1}, {2003, 2}, {2003, 3}, {2003, 4}, {2003, 5}, {2003, 6}};
  const CTime from = At(2003, 1, 1);
  const CTime to = At(2003, 6, 30);
  m_settings.SetArchiveJobs(2);
  ASSERT_EQ(m_loader.LoadRange(from, to), 0);  // every month has a copy with validators now
  m_store.Clear();
  std::vector<std::string> copies;
  std::vector<std::string> bytes;
  for (const SiteMonth& m : months) {
    copies.push_back(CIndexStore::LocalCopyPath(s_site->TopUrl() + CSiteGenerator::ArchiveFileName(m)));
    bytes.push_back(marvik::test::ReadFileBytes(copies.back()));
  }
  std::filesystem::remove(copies[4]);  // these two months have no copy yet
  std::filesystem::remove(copies[5]);
  // The first two months are answered at once; the others come 16 bytes at a time, slower
  // than anyone waits.
  std::vector<size_t> dripRequests(months.size());
  for (size_t m = 2; m < months.size(); ++m) {
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName(months[m]), "drip:200"));
    dripRequests[m] = s_site->RequestCount("/orvantis/" + CSiteGenerator::ArchiveFileName(months[m]));
  }

  std::promise<void> twoMonths;
  m_loader.SetProgressHandler([&](int done, int) {
    if (done == 2) twoMonths.set_value();
  });
  auto load = std::async(std::launch::async, [&] { return m_loader.LoadRange(from, to); });
  twoMonths.get_future().wait();
  // The dripping transfers are under way: the next two months have been asked for.
  for (size_t m = 2; m < 4; ++m) {
    EXPECT_TRUE(s_site->WaitForRequestCount("/orvantis/" + CSiteGenerator::ArchiveFileName(months[m]), dripRequests[m] + 1));
  }
  m_loader.CancelRangeLoad();
  // A hang guard far beyond the drips' pace would be hit only if the transfers were not aborted.
  ASSERT_EQ(load.wait_for(std::chrono::seconds(20)), std::future_status::ready);
  EXPECT_EQ(load.get(), 0);
  m_loader.SetProgressHandler(nullptr);

  ExpectStoreHolds(ArticlesOf({months[0], months[1]}));
  const CArchiveLoader::RangeLoadOutcome outcome = m_loader.LastRangeLoad();
  EXPECT_EQ(outcome.months, 6);
  EXPECT_EQ(outcome.done, 2);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_TRUE(m_notifier.Messages().empty());
  for (size_t m = 0; m < months.size(); ++m) {
    SCOPED_TRACE(copies[m]);
    EXPECT_EQ(std::filesystem::exists(copies[m]), m < 4);
    if (m < 4) {
      EXPECT_EQ(marvik::test::ReadFileBytes(copies[m]), bytes[m]);
    }
  }
  for (const auto& entry : std::filesystem::directory_iterator(m_data.Path())) {
    EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
  }

  s_site->ClearFaults();
  m_store.Clear();
  ASSERT_EQ(m_loader.LoadRange(from, to), 0);
  ExpectStoreHolds(ArticlesOf(months));
  EXPECT_FALSE(m_loader.LastRangeLoad().cancelled);
}

}  // namespace
