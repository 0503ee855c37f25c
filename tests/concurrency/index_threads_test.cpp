// The index store and the range loader used from several plain threads at once, against the
// real index site on loopback: readers during analysis and clearing, readers during a range
// load, a second load while one runs, and a shutdown in the middle of a load. Each case checks
// what the store holds afterwards, page by page, besides the absence of crashes (and, under
// the sanitizers, of races).
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "tests/index/recordingnotifier.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/indexsitetest.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::CTime;
using marvik::site::CSiteGenerator;
using marvik::test::CIndexSiteTest;
using marvik::test::CRecordingNotifier;

// Twelve archive months up to 2003-06; every request waits a little, so that loads overlap.
const std::vector<std::string> kSiteArgs = {"--last-month", "2003-06", "--months",   "12",
                                            "--articles",   "600",     "--delay-ms", "20"};

// The range the loader cases use: six months, more than the loader downloads at once.
struct Month {
  int year;
  int month;
};
const std::vector<Month> kRangeMonths = {{2002, 9}, {2002, 10}, {2002, 11}, {2002, 12}, {2003, 1}, {2003, 2}};

CTime At(int year, int month, int day, int hour = 0, int minute = 0) {
  return marvik::MakeLocalTime(year, month, day, hour, minute, 0);
}
const CTime kFrom = At(2002, 9, 1);
const CTime kTo = At(2003, 2, 28, 23, 59);

std::string Field(const std::optional<CArticle>& article, int (CArticle::*getter)(std::string&) const) {
  std::string value;
  if (article) ((*article).*getter)(value);
  return value;
}

// The four fields the debug window shows for the article at `index`, joined by tabs; "" when
// the store has no article there.
std::string DebugWindowFields(CIndexStore& store, int index) {
  const std::optional<CArticle> article = store.GetArticle(index);
  if (!article) return "";
  return Field(article, &CArticle::GetDate) + '\t' + Field(article, &CArticle::GetSource) + '\t' +
         Field(article, &CArticle::GetTitle) + '\t' + Field(article, &CArticle::GetUrl);
}

// A page of the site as the store turns it into articles: its URLs in page order (URLs are
// unique over the whole site, so they tell which page an article came from).
struct Page {
  std::string name;
  std::vector<std::string> urls;
};

// Runs `body` on `count` threads until `done` is set; each gets its number.
class CReaders final {
 public:
  CReaders(int count, std::function<void(int)> body) {
    for (int i = 0; i < count; ++i) {
      m_threads.emplace_back([this, body, i] {
        do {
          body(i);
          ++m_nRounds;
        } while (!m_bDone);
      });
    }
  }
  ~CReaders() { Stop(); }
  // Stops and joins the readers; returns how many rounds they ran in all.
  int Stop() {
    m_bDone = true;
    for (std::thread& thread : m_threads) {
      if (thread.joinable()) thread.join();
    }
    return m_nRounds;
  }

 private:
  std::atomic<bool> m_bDone{false};
  std::atomic<int> m_nRounds{0};
  std::vector<std::thread> m_threads;
};

class IndexThreadsTest : public CIndexSiteTest {
 protected:
  static void SetUpTestSuite() { StartSite(kSiteArgs); }

  void SetUp() override {
    CIndexSiteTest::SetUp();
    marvik::SetNotifier(&m_notifier);
  }
  void TearDown() override {
    CNetDownloader::Resume();
    marvik::SetNotifier(nullptr);
    CIndexSiteTest::TearDown();
  }

  static std::string MonthUrl(const Month& m) {
    return s_site->TopUrl() + CSiteGenerator::ArchiveFileName({m.year, m.month});
  }

  // The page at `url`, loaded into a store of its own.
  static Page LoadPage(const std::string& name, const std::string& url) {
    CIndexStore store;
    store.Load(url, CIndexStore::kDownloadAndAnalyse);
    Page page{name, {}};
    for (int i = 0; i < store.GetCount(); ++i) page.urls.push_back(Field(store.GetArticle(i), &CArticle::GetUrl));
    return page;
  }
  static std::vector<Page> RangePages() {
    std::vector<Page> pages;
    for (const Month& m : kRangeMonths) pages.push_back(LoadPage(CSiteGenerator::ArchiveFileName({m.year, m.month}), MonthUrl(m)));
    return pages;
  }
  // The article counts a range load passes through: 0, then after each whole month.
  static std::set<int> CountsAfterEachPage(const std::vector<Page>& pages) {
    std::set<int> counts{0};
    int total = 0;
    for (const Page& page : pages) counts.insert(total += static_cast<int>(page.urls.size()));
    return counts;
  }

  // Splits the store into whole pages of `pages`, in store order, as indexes into `pages`.
  // Fails the test when an article neither starts nor continues a page.
  std::vector<int> PagesInStore(const std::vector<Page>& pages) {
    std::map<std::string, int> firstUrls;
    for (size_t p = 0; p < pages.size(); ++p) firstUrls[pages[p].urls.at(0)] = static_cast<int>(p);
    std::vector<int> order;
    const int count = m_store.GetCount();
    for (int i = 0; i < count;) {
      const auto found = firstUrls.find(Field(m_store.GetArticle(i), &CArticle::GetUrl));
      if (found == firstUrls.end()) {
        ADD_FAILURE() << "article " << i << " starts no page";
        return order;
      }
      const Page& page = pages[static_cast<size_t>(found->second)];
      for (size_t k = 0; k < page.urls.size(); ++k, ++i) {
        if (i >= count || Field(m_store.GetArticle(i), &CArticle::GetUrl) != page.urls[k]) {
          ADD_FAILURE() << page.name << " is cut off at article " << i;
          return order;
        }
      }
      order.push_back(found->second);
    }
    return order;
  }

  // Every stored title finds its own article (the "0" suffixes kept them unique).
  void ExpectTitlesFindTheirArticles() {
    for (int i = 0; i < m_store.GetCount(); ++i) {
      ASSERT_EQ(m_store.FindIndex(Field(m_store.GetArticle(i), &CArticle::GetTitle)), i) << "article " << i;
    }
  }

  CIndexStore m_store;
  CArchiveLoader m_loader{&m_store, &m_settings};
  CRecordingNotifier m_notifier;
};

// One thread empties the store and analyses the top page's copy twice, over and over; readers
// must only ever see whole pages, and a title either absent or at its own index.
TEST_F(IndexThreadsTest, StoreReadersSeeWholePagesWhileAnotherThreadAnalysesAndClears) {
  m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadOnly);
  const std::string copy = CIndexStore::LocalCopyPath(s_site->TopUrl());
  CIndexStore reference;
  ASSERT_EQ(reference.AnalyseFile(copy), 0);
  const int perPage = reference.GetCount();
  ASSERT_GT(perPage, 100);
  std::vector<std::string> titles;
  for (int i = 0; i < perPage; ++i) titles.push_back(Field(reference.GetArticle(i), &CArticle::GetTitle));

  std::atomic<int> badCounts{0};
  std::atomic<int> badIndexes{0};
  CReaders readers(3, [&](int reader) {
    const int count = m_store.GetCount();
    if (count % perPage != 0 || count > 2 * perPage) ++badCounts;
    for (int i = reader; i < perPage; i += 97) {
      const int found = m_store.FindIndex(titles[static_cast<size_t>(i)]);
      if (found != -1 && found != i) ++badIndexes;
      // The article may go at any moment: what comes back is a copy taken under the lock.
      m_store.GetArticle(i);
      m_loader.GetCount();
    }
  });
  std::thread writer([&] {
    for (int round = 0; round < 8; ++round) {
      m_store.Clear();
      m_store.AnalyseFile(copy);
      m_store.AnalyseFile(copy);
    }
  });
  writer.join();
  EXPECT_GT(readers.Stop(), 0);

  EXPECT_EQ(badCounts.load(), 0);
  EXPECT_EQ(badIndexes.load(), 0);
  EXPECT_EQ(m_store.GetCount(), 2 * perPage);
  ExpectTitlesFindTheirArticles();
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// The tree opens an article by the title it shows, on the UI thread, while a reload may be
// emptying the store on a worker: the lookup gives the article's URL or nothing, never a URL
// read from a deleted article (a use after free under AddressSanitizer, a race under
// ThreadSanitizer, when the article is found first and read later).
TEST_F(IndexThreadsTest, UrlLookupsByTitleWhileAnotherThreadClears) {
  m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadOnly);
  const std::string copy = CIndexStore::LocalCopyPath(s_site->TopUrl());
  CIndexStore reference;
  ASSERT_EQ(reference.AnalyseFile(copy), 0);
  std::vector<std::pair<std::string, std::string>> titleUrls;
  for (int i = 0; i < reference.GetCount(); ++i) {
    const std::optional<CArticle> article = reference.GetArticle(i);
    titleUrls.emplace_back(Field(article, &CArticle::GetTitle), Field(article, &CArticle::GetUrl));
  }

  std::atomic<int> wrong{0};
  std::atomic<int> found{0};
  CReaders readers(3, [&](int reader) {
    for (size_t i = static_cast<size_t>(reader); i < titleUrls.size(); i += 3) {
      const std::string url = m_loader.GetUrl(titleUrls[i].first);
      if (!url.empty()) ++found;
      if (!url.empty() && url != titleUrls[i].second) ++wrong;
    }
  });
  std::thread writer([&] {
    for (int round = 0; round < 15; ++round) {
      m_store.AnalyseFile(copy);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      m_store.Clear();
    }
  });
  writer.join();
  readers.Stop();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(found.load(), 0);
}

// The debug window's search on the UI thread while a reload on the tree's worker empties the
// store and loads the top page again: the count is asked first, then the article at the index
// is read field by field. Each read gives the whole article of that index or none, never the
// fields of a deleted article (a use after free under AddressSanitizer, a race under
// ThreadSanitizer, when the article is handed out first and read later).
TEST_F(IndexThreadsTest, DebugWindowReadsWhileAnotherThreadClearsAndLoads) {
  m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadOnly);
  CIndexStore reference;
  ASSERT_EQ(reference.AnalyseFile(CIndexStore::LocalCopyPath(s_site->TopUrl())), 0);
  const int perPage = reference.GetCount();
  ASSERT_GT(perPage, 100);
  std::vector<std::string> expected;
  for (int i = 0; i < perPage; ++i) expected.push_back(DebugWindowFields(reference, i));

  std::atomic<int> wrong{0};
  std::atomic<int> shown{0};
  CReaders readers(3, [&](int reader) {
    for (int i = reader; i < perPage; i += 5) {
      if (i >= m_store.GetCount()) continue;
      const std::string fields = DebugWindowFields(m_store, i);
      if (fields.empty()) continue;  // emptied between the count and the read
      ++shown;
      if (fields != expected[static_cast<size_t>(i)]) ++wrong;
    }
  });
  std::thread reloads([&] {
    for (int round = 0; round < 10; ++round) {
      m_store.Clear();
      m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadAndAnalyse);
    }
  });
  reloads.join();
  readers.Stop();
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_GT(shown.load(), 0);
  EXPECT_EQ(m_store.GetCount(), perPage);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// Readers go through the loader while a range loads its months in parallel: the count only
// ever stands at a month boundary, and every counted article is the right one and finds its URL.
TEST_F(IndexThreadsTest, LoaderReadersWhileARangeLoadsItsMonthsInParallel) {
  const std::vector<Page> pages = RangePages();
  const std::set<int> boundaries = CountsAfterEachPage(pages);
  std::vector<std::string> expectedUrls;
  for (const Page& page : pages) expectedUrls.insert(expectedUrls.end(), page.urls.begin(), page.urls.end());

  std::mutex progressMutex;
  std::vector<std::pair<int, int>> progress;
  m_loader.SetProgressHandler([&](int done, int total) {
    std::lock_guard lock(progressMutex);
    progress.emplace_back(done, total);
  });

  std::atomic<int> badCounts{0};
  std::atomic<int> badArticles{0};
  std::vector<int> lastCount(3, 0);
  CReaders readers(3, [&](int reader) {
    const int count = m_loader.GetCount();
    if (boundaries.count(count) == 0 || count < lastCount[static_cast<size_t>(reader)]) ++badCounts;
    lastCount[static_cast<size_t>(reader)] = count;
    for (int i = reader; i < count; i += 37) {
      const std::optional<CArticle> article = m_store.GetArticle(i);
      const std::string url = Field(article, &CArticle::GetUrl);
      if (url != expectedUrls[static_cast<size_t>(i)]) ++badArticles;
      // Stored titles are unique (with their "0"s), so each finds its own article's URL.
      if (m_loader.GetUrl(Field(article, &CArticle::GetTitle)) != url) ++badArticles;
      m_loader.GetArticle(i);
    }
  });
  std::thread loading([&] { EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0); });
  loading.join();
  EXPECT_GT(readers.Stop(), 0);

  EXPECT_EQ(badCounts.load(), 0);
  EXPECT_EQ(badArticles.load(), 0);
  EXPECT_EQ(PagesInStore(pages), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  const int months = static_cast<int>(pages.size());
  std::vector<std::pair<int, int>> expectedProgress;
  for (int done = 0; done <= months; ++done) expectedProgress.emplace_back(done, months);
  EXPECT_EQ(progress, expectedProgress);
  CTime from = 0;
  CTime to = 0;
  m_loader.GetRange(from, to);
  EXPECT_EQ(from, kFrom);
  EXPECT_EQ(to, kTo);
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// Months that cannot be had fall back to their saved copies while readers watch the store and
// its list of saved copies: whole pages in month order, and a list that grows in month order.
TEST_F(IndexThreadsTest, SavedCopiesWhileARangeFallsBackToThem) {
  const std::vector<Page> pages = RangePages();  // also leaves every month's local copy
  const std::set<int> boundaries = CountsAfterEachPage(pages);
  const std::vector<std::string> faults = {"", "status:500", "drop", "", "reset", "status:503"};
  std::vector<std::string> fallbackUrls;
  for (size_t m = 0; m < kRangeMonths.size(); ++m) {
    if (faults[m].empty()) continue;
    const Month& month = kRangeMonths[m];
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName({month.year, month.month}), faults[m]));
    fallbackUrls.push_back(MonthUrl(month));
  }
  std::atomic<int> bad{0};
  CReaders readers(3, [&](int) {
    const std::vector<CSavedCopy> saved = m_store.SavedCopies();
    if (saved.size() > fallbackUrls.size()) ++bad;
    for (size_t i = 0; i < saved.size() && i < fallbackUrls.size(); ++i) {
      if (saved[i].strUrl != fallbackUrls[i] || saved[i].time == 0) ++bad;
    }
    if (SavedCopyStatusText(saved).empty() != saved.empty()) ++bad;
    if (boundaries.count(m_store.GetCount()) == 0) ++bad;
  });
  std::thread loading([&] { EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0); });
  loading.join();
  EXPECT_GT(readers.Stop(), 0);
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(PagesInStore(pages), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(m_store.SavedCopies().size(), fallbackUrls.size());
  EXPECT_EQ(m_notifier.Messages().size(), 2u);  // the broken transfers; error answers are pages
}

// A second load starts on another thread as soon as the range load has analysed its first
// month. Whatever the interleaving, the store holds whole pages with unique titles.
TEST_F(IndexThreadsTest, SecondLoadWhileARangeLoadRuns) {
  std::vector<Page> pages = RangePages();
  const int months = static_cast<int>(pages.size());
  pages.push_back(LoadPage("top page", s_site->TopUrl()));
  const int top = months;

  const struct {
    const char* name;
    bool bReload;  // the top page's reload (Clear, then Load) rather than the same range again
  } cases[] = {{"reload of the top page", true}, {"the same range again", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_store.Clear();
    std::promise<void> firstMonth;
    std::atomic<bool> signalled{false};
    m_loader.SetProgressHandler([&](int done, int) {
      if (done >= 1 && !signalled.exchange(true)) firstMonth.set_value();
    });
    std::thread second([&] {
      firstMonth.get_future().wait();
      if (c.bReload) {
        m_loader.LoadRange(0, 0);
        m_store.Clear();
        m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadAndAnalyse);
      } else {
        EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0);
      }
    });
    EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0);
    second.join();
    m_loader.SetProgressHandler(nullptr);

    const std::vector<int> order = PagesInStore(pages);
    ExpectTitlesFindTheirArticles();
    EXPECT_TRUE(m_notifier.Messages().empty());
    std::vector<int> monthsSeen;
    for (int p : order) {
      if (p != top) monthsSeen.push_back(p);
    }
    if (c.bReload) {
      // The first month was analysed before the store was emptied; later months may land
      // before or after the top page, once each and in order.
      EXPECT_EQ(std::count(order.begin(), order.end(), top), 1);
      EXPECT_TRUE(std::is_sorted(monthsSeen.begin(), monthsSeen.end()));
      EXPECT_EQ(std::adjacent_find(monthsSeen.begin(), monthsSeen.end()), monthsSeen.end());
      EXPECT_EQ(std::count(monthsSeen.begin(), monthsSeen.end(), 0), 0);
    } else {
      // Each load analyses its months in order, so each month is there twice, and both the
      // first and the second copies of the months follow month order.
      ASSERT_EQ(monthsSeen.size(), 2u * static_cast<size_t>(months));
      std::vector<int> firsts;
      std::vector<int> seconds;
      std::vector<int> seen(static_cast<size_t>(months), 0);
      for (int p : monthsSeen) (seen[static_cast<size_t>(p)]++ == 0 ? firsts : seconds).push_back(p);
      std::vector<int> all(static_cast<size_t>(months));
      for (int m = 0; m < months; ++m) all[static_cast<size_t>(m)] = m;
      EXPECT_EQ(firsts, all);
      EXPECT_EQ(seconds, all);
    }
  }
}

// CNetDownloader::Shutdown while a range load waits for stalled months and a top-page load
// waits for a stalled top page: both end promptly without a message, the store keeps exactly
// the months analysed before, and after Resume the same range loads in full.
TEST_F(IndexThreadsTest, ShutdownDuringALoadEndsItAndResumeLoadsAgain) {
  const std::vector<Page> pages = RangePages();
  const std::set<int> boundaries = CountsAfterEachPage(pages);
  for (size_t m = 2; m < kRangeMonths.size(); ++m) {
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName({kRangeMonths[m].year, kRangeMonths[m].month}),
                                 "stall:20000"));
  }
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:20000"));

  std::promise<void> twoMonths;
  std::atomic<bool> signalled{false};
  m_loader.SetProgressHandler([&](int done, int) {
    if (done >= 2 && !signalled.exchange(true)) twoMonths.set_value();
  });
  std::atomic<int> badCounts{0};
  CReaders readers(2, [&](int) {
    if (boundaries.count(m_loader.GetCount()) == 0) ++badCounts;
  });
  auto rangeLoad = std::async(std::launch::async, [&] { return m_loader.LoadRange(kFrom, kTo); });
  auto topLoad = std::async(std::launch::async, [&] { return m_store.Load(s_site->TopUrl(), CIndexStore::kDownloadAndAnalyse); });
  twoMonths.get_future().wait();
  CNetDownloader::Shutdown();
  EXPECT_TRUE(CNetDownloader::IsShutDown());

  // Far less than the stalls: the aborted transfers must not wait them out.
  ASSERT_EQ(rangeLoad.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  ASSERT_EQ(topLoad.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_EQ(rangeLoad.get(), 0);
  EXPECT_EQ(topLoad.get(), 0);
  readers.Stop();
  EXPECT_EQ(badCounts.load(), 0);
  EXPECT_EQ(PagesInStore(pages), (std::vector<int>{0, 1}));
  EXPECT_TRUE(m_notifier.Messages().empty());

  CNetDownloader::Resume();
  EXPECT_FALSE(CNetDownloader::IsShutDown());
  m_loader.SetProgressHandler(nullptr);
  s_site->ClearFaults();
  EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0);
  EXPECT_EQ(PagesInStore(pages), (std::vector<int>{0, 1, 0, 1, 2, 3, 4, 5}));
  ExpectTitlesFindTheirArticles();
  EXPECT_TRUE(m_notifier.Messages().empty());
}

// Shutdown and Resume in quick turns while downloads keep starting and ending on several
// threads: a download either fails or delivers the whole page, none hangs, and once resumed
// downloads work again.
TEST_F(IndexThreadsTest, ShutdownAndResumeWhileDownloadsStartAndEnd) {
  const std::string path = "/orvantis/" + CSiteGenerator::ArchiveFileName({2003, 1});
  const std::string page = s_site->Get(path);
  ASSERT_FALSE(page.empty());

  std::atomic<int> whole{0};
  std::atomic<int> failed{0};
  std::atomic<int> partial{0};
  std::vector<std::thread> downloaders;
  for (int t = 0; t < 4; ++t) {
    downloaders.emplace_back([&] {
      for (int i = 0; i < 15; ++i) {
        CNetDownloader downloader;
        std::string body;
        if (downloader.DownloadToString(s_site->Url() + path.substr(1), body) == 0) {
          ++failed;
        } else if (body == page) {
          ++whole;
        } else {
          ++partial;
        }
      }
    });
  }
  std::thread toggler([] {
    for (int i = 0; i < 10; ++i) {
      CNetDownloader::Shutdown();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      CNetDownloader::Resume();
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
  });
  toggler.join();
  for (std::thread& thread : downloaders) thread.join();

  EXPECT_EQ(partial.load(), 0);
  EXPECT_EQ(whole.load() + failed.load(), 4 * 15);
  CNetDownloader downloader;
  std::string body;
  EXPECT_EQ(downloader.DownloadToString(s_site->Url() + path.substr(1), body), 1);
  EXPECT_EQ(body, page);
}

}  // namespace

namespace {

// A cancel from another thread at every stage of a range load, while readers watch: the store
// always holds the first months of the range, whole and in order, as many as the load says it
// added, and no cancel leaves a message behind or stops the load after it.
TEST_F(IndexThreadsTest, CancelAtAnyPointKeepsTheFirstMonthsInOrder) {
  const std::vector<Page> pages = RangePages();
  const std::set<int> boundaries = CountsAfterEachPage(pages);
  const int months = static_cast<int>(pages.size());
  std::atomic<int> badCounts{0};
  CReaders readers(2, [&](int) {
    if (boundaries.count(m_loader.GetCount()) == 0) ++badCounts;
  });
  std::set<int> doneSeen;
  for (int delayMs = 0; delayMs <= 120; delayMs += 15) {
    SCOPED_TRACE(delayMs);
    m_store.Clear();
    std::thread loading([&] { EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0); });
    std::thread cancelling([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      m_loader.CancelRangeLoad();
    });
    cancelling.join();
    loading.join();
    const CArchiveLoader::RangeLoadOutcome outcome = m_loader.LastRangeLoad();
    EXPECT_EQ(outcome.months, months);
    EXPECT_EQ(outcome.cancelled, outcome.done < months);
    std::vector<int> firstMonths(static_cast<size_t>(outcome.done));
    for (int m = 0; m < outcome.done; ++m) firstMonths[static_cast<size_t>(m)] = m;
    EXPECT_EQ(PagesInStore(pages), firstMonths);
    doneSeen.insert(outcome.done);
  }
  readers.Stop();
  EXPECT_EQ(badCounts.load(), 0);
  EXPECT_GT(doneSeen.size(), 1u) << "every cancel came at the same point";
  EXPECT_TRUE(m_notifier.Messages().empty());

  m_store.Clear();
  EXPECT_EQ(m_loader.LoadRange(kFrom, kTo), 0);
  EXPECT_EQ(PagesInStore(pages), (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
