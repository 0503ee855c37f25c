// The tree's refresher on real threads against the real index site: loads asked for during
// loads, a reload during a range load, view changes during a load, and a shutdown at each stage
// of a load, a cancelled range load. The test's own thread plays the UI thread and serves the worker's hand-overs.
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/treerefresher.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/indexsitetest.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::CTime;
using marvik::site::CSiteGenerator;
using marvik::site::SiteArticle;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;
using marvik::test::CIndexSiteTest;

constexpr int kTopArticles = 3000;  // enough that a build takes a while, so views change during it
const std::vector<std::string> kSiteArgs = {"--last-month", "2003-06", "--months", "12", "--articles",
                                            std::to_string(kTopArticles)};
const std::string kAnalysing = "解析中...";

CTime At(int year, int month, int day) { return marvik::MakeLocalTime(year, month, day, 0, 0, 0); }

// Waits, serving nothing, until `done` holds; false when it did not within a minute.
bool WaitFor(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The tree as text: "label{child,child}", top-level nodes separated by ",".
std::string Render(const CIndexTreeContent& content, int node) {
  std::string text(node == CIndexTreeContent::kRoot ? "" : content.BytesOf(node));
  const std::vector<int>& children = content.ChildrenOf(node);
  if (children.empty()) return text;
  text += '{';
  for (size_t i = 0; i < children.size(); ++i) text += (i > 0 ? "," : "") + Render(content, children[i]);
  return text + '}';
}

testing::AssertionResult SameTree(const CIndexTreeContent& shown, const CIndexTreeContent& expected) {
  if (Render(shown, CIndexTreeContent::kRoot) == Render(expected, CIndexTreeContent::kRoot)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the shown tree (" << shown.nodes.size()
                                     << " nodes) is not the one built from the store (" << expected.nodes.size()
                                     << " nodes)";
}

// The UI side of the refresher: records what it is told, and runs the worker's hand-over when
// the test's thread (the UI thread here) serves it, as an event loop would.
class CUiSink final : public ITreeRefreshSink {
 public:
  void ShowStatusText(const char* text) override {
    std::lock_guard lock(m_mutex);
    m_texts.emplace_back(text);
  }
  void ShowProgress(int done, int total) override {
    if (total == 0) {
      ++m_progressEnds;
    } else {
      m_progressDone = done;
    }
  }
  void RunOnUiThread(const std::function<void()>& step) override {
    if (OnUiThread()) {
      step();
      return;
    }
    std::unique_lock lock(m_mutex);
    m_step = &step;
    m_stepDone = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_stepDone; });
  }
  void ShowContent(CIndexTreeContent& content) override {
    if (!OnUiThread()) ++m_shownOffUiThread;
    std::swap(m_shown, content);
    ++m_shows;
  }

  // On the UI thread: runs the worker's waiting hand-over, if there is one.
  void ServeOne() {
    const std::function<void()>* step = nullptr;
    {
      std::lock_guard lock(m_mutex);
      std::swap(step, m_step);
    }
    if (step == nullptr) return;
    (*step)();
    {
      std::lock_guard lock(m_mutex);
      m_stepDone = true;
    }
    m_changed.notify_all();
  }
  // Serves hand-overs, calling `meanwhile` between them, until `done` holds; false when it did
  // not within a minute (the test then fails rather than hangs).
  bool ServeUntil(const std::function<bool()>& done, const std::function<void()>& meanwhile = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ServeOne();
      if (meanwhile) meanwhile();
      std::unique_lock lock(m_mutex);
      m_changed.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_step != nullptr; });
    }
    return true;
  }
  bool HandOverWaiting() {
    std::lock_guard lock(m_mutex);
    return m_step != nullptr;
  }

  std::vector<std::string> Texts() {
    std::lock_guard lock(m_mutex);
    return m_texts;
  }
  const CIndexTreeContent& Shown() const { return m_shown; }
  int Shows() const { return m_shows; }
  int ShownOffUiThread() const { return m_shownOffUiThread; }
  int ProgressEnds() const { return m_progressEnds; }
  // The months done the progress showed last while a range load ran.
  int ProgressDone() const { return m_progressDone; }

 private:
  bool OnUiThread() const { return std::this_thread::get_id() == m_uiThread; }

  const std::thread::id m_uiThread = std::this_thread::get_id();
  std::mutex m_mutex;
  std::condition_variable m_changed;
  const std::function<void()>* m_step = nullptr;  // the worker's hand-over, while it waits
  bool m_stepDone = false;
  std::vector<std::string> m_texts;
  CIndexTreeContent m_shown;  // the UI thread's only
  int m_shows = 0;
  std::atomic<int> m_shownOffUiThread{0};
  std::atomic<int> m_progressEnds{0};
  std::atomic<int> m_progressDone{0};
};

class TreeRefresherTest : public CIndexSiteTest {
 protected:
  static void SetUpTestSuite() { StartSite(kSiteArgs); }

  void SetUp() override {
    CIndexSiteTest::SetUp();
    m_settings.SetDateFormat("%Y/%m/%d");
  }
  void TearDown() override {
    m_refresher.reset();
    CIndexSiteTest::TearDown();
  }

  static int TopArticles() {
    SiteOptions options;
    options.topArticles = kTopArticles;
    return static_cast<int>(CSiteGenerator(options).TopArticles().size());
  }

  // The pages requested since the test began, in order: "top" for the top page, the archive
  // page's name otherwise.
  std::vector<std::string> Requests() const {
    std::vector<std::string> pages;
    for (const std::string& page : PagesRequested()) {
      if (page.empty()) pages.emplace_back("top");
      if (page.compare(0, 2, "sa") == 0) pages.push_back(page);
    }
    return pages;
  }
  int TopRequests() const {
    int count = 0;
    for (const std::string& page : Requests()) count += page == "top" ? 1 : 0;
    return count;
  }

  bool ServeUntilIdle(const std::function<void()>& meanwhile = {}) {
    return m_sink.ServeUntil([this] { return !m_refresher->IsLoading(); }, meanwhile);
  }
  void Shutdown() {
    m_refresher->Shutdown([this] { m_sink.ServeOne(); });
  }

  // The tree of the store as it is now, in `mode`, built the way the refresher builds it.
  CIndexTreeContent Expected(int mode, const CTreeBuildOptions& options = {}) const {
    CIndexTreeBuilder builder(m_settings.GetDateFormat());
    builder.Build(mode, *m_refresher->Loader(), options);
    return std::move(builder.Content());
  }
  void ExpectShownIsTheStoreInTheView() {
    EXPECT_TRUE(SameTree(m_sink.Shown(), Expected(m_refresher->ViewMode())));
    EXPECT_EQ(m_sink.ShownOffUiThread(), 0);
  }

  CIndexStore m_store;
  CUiSink m_sink;
  std::unique_ptr<CTreeRefresher> m_refresher = std::make_unique<CTreeRefresher>(&m_store, &m_settings, &m_sink);
};

// Reloads asked for while the first load still downloads wait their turn: each load runs whole,
// one after another, and the store ends with the top page once, not several times over.
TEST_F(TreeRefresherTest, LoadsAskedForDuringALoadRunOneAfterAnother) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:300"));
  m_refresher->Start(m_settings.GetZelURL());
  for (int i = 0; i < 3; ++i) m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_EQ(TopRequests(), 4);
  EXPECT_EQ(m_store.GetCount(), TopArticles());
  std::vector<std::string> expected;
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {kAnalysing, "Done"});
  EXPECT_EQ(m_sink.Texts(), expected);
  EXPECT_EQ(m_sink.Shows(), 4);
  ExpectShownIsTheStoreInTheView();
}

// A reload asked for during a range load waits for it, then forgets the range: every archive
// page is requested before the top page again, and the store ends with the top page alone.
TEST_F(TreeRefresherTest, AReloadDuringARangeLoadWaitsForItAndForgetsTheRange) {
  m_refresher->Start(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  for (int month = 1; month <= 6; ++month) {
    ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName({2003, month}), "stall:100"));
  }
  m_refresher->LoadRange(true, At(2003, 1, 1), At(2003, 6, 30));
  m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 8u);  // the first load, six months, the reload
  EXPECT_EQ(requests.front(), "top");
  EXPECT_EQ(requests.back(), "top");
  CTime from = -1;
  CTime to = -1;
  m_refresher->Loader()->GetRange(from, to);
  EXPECT_EQ(from, 0);
  EXPECT_EQ(to, 0);
  EXPECT_EQ(m_store.GetCount(), TopArticles());
  EXPECT_EQ(m_sink.Texts(), (std::vector<std::string>{kAnalysing, "Done", kAnalysing, "", kAnalysing, "Done"}));
  EXPECT_EQ(m_sink.ProgressEnds(), 1);
  ExpectShownIsTheStoreInTheView();
}

// Views chosen on the UI thread while a load downloads and builds: the tree shown at the end is
// the store's in the last view chosen, whenever the changes came.
TEST_F(TreeRefresherTest, ViewChangesDuringALoadEndInTheLastView) {
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:200"));
  m_refresher->Start(m_settings.GetZelURL());
  m_refresher->Reload(m_settings.GetZelURL());
  int changes = 0;
  ASSERT_TRUE(ServeUntilIdle([&] {
    if (m_sink.Shows() < 2) m_refresher->ChangeView(++changes % 3);  // during both loads
  }));
  EXPECT_GT(changes, 0);
  ExpectShownIsTheStoreInTheView();
  EXPECT_EQ(m_store.GetCount(), TopArticles());
}

// A view chosen while the worker's finished content waits for the UI thread: the content built
// in the old view is not shown; the tree is built again in the new one.
TEST_F(TreeRefresherTest, AViewChosenWhileTheContentWaitsIsBuiltAgainInIt) {
  m_refresher->SetViewMode(CIndexTreeBuilder::VIEW_BY_DATE);
  m_refresher->Start(m_settings.GetZelURL());
  ASSERT_TRUE(m_sink.ServeUntil([this] { return m_sink.HandOverWaiting(); }));
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_DATE_SOURCE);  // posted: nothing shown yet
  EXPECT_EQ(m_sink.Shows(), 0);
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_EQ(m_sink.Shows(), 1);
  EXPECT_EQ(m_refresher->ViewMode(), CIndexTreeBuilder::VIEW_BY_DATE_SOURCE);
  ExpectShownIsTheStoreInTheView();
}

// Messages and status texts of the core, recorded instead of shown, while the object lives.
class CRecordingNotifier final : public marvik::INotifier {
 public:
  CRecordingNotifier() { marvik::SetNotifier(this); }
  ~CRecordingNotifier() override { marvik::SetNotifier(nullptr); }
  CRecordingNotifier(const CRecordingNotifier&) = delete;
  CRecordingNotifier& operator=(const CRecordingNotifier&) = delete;
  void ShowMessage(const std::string& text) override {
    std::lock_guard lock(m_mutex);
    m_messages.push_back(text);
  }
  void ShowStatusText(const std::string&) override {}
  std::vector<std::string> Messages() {
    std::lock_guard lock(m_mutex);
    return m_messages;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_messages;
};

// A reload of a site that has stopped answering: the one asked for by the user shows the
// store's message box; the timed one shows no box, and its last status text says what failed
// and that the saved copy of the first load stands in.
TEST_F(TreeRefresherTest, ATimedReloadThatFailsSaysSoInTheStatusBarInsteadOfAMessageBox) {
  const std::string failed = "トップページのダウンロードに失敗しました。";
  const struct {
    const char* name;
    bool timed;
  } cases[] = {{"reload", false}, {"timed reload", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CIndexSiteProcess site({"--articles", "40"});
    ASSERT_TRUE(site.IsRunning());
    CRecordingNotifier notifier;
    CIndexStore store;
    CUiSink sink;
    CTreeRefresher refresher(&store, &m_settings, &sink);
    refresher.Start(site.TopUrl());
    ASSERT_TRUE(sink.ServeUntil([&] { return !refresher.IsLoading(); }));
    const int loaded = store.GetCount();
    ASSERT_GT(loaded, 0);
    site.Stop();
    if (c.timed) {
      refresher.TimedReload(site.TopUrl(), false);
    } else {
      refresher.Reload(site.TopUrl());
    }
    ASSERT_TRUE(sink.ServeUntil([&] { return !refresher.IsLoading(); }));
    EXPECT_EQ(store.GetCount(), loaded);  // from the saved copy
    const std::string last = sink.Texts().back();
    if (c.timed) {
      EXPECT_TRUE(notifier.Messages().empty());
      EXPECT_EQ(last.rfind("自動更新: " + failed, 0), 0u) << last;
      EXPECT_NE(last.find("保存済みのコピー"), std::string::npos) << last;
    } else {
      EXPECT_EQ(notifier.Messages(), std::vector<std::string>{failed});
      EXPECT_EQ(last.find("自動更新"), std::string::npos) << last;
    }
  }
}

// A timed reload after a range load: kept, it asks for the top page and the range's months
// again and ends with the same store, range and tree; not kept, it goes back to the top page.
TEST_F(TreeRefresherTest, ATimedReloadKeepsTheDateRangeOrReturnsToTheTopPage) {
  const struct {
    const char* name;
    bool keepRange;
  } cases[] = {{"keeps the range", true}, {"returns to the top page", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m_refresher = std::make_unique<CTreeRefresher>(&m_store, &m_settings, &m_sink);
    m_refresher->Start(m_settings.GetZelURL());
    ASSERT_TRUE(ServeUntilIdle());
    m_refresher->LoadRange(true, At(2003, 2, 1), At(2003, 4, 30));
    ASSERT_TRUE(ServeUntilIdle());
    const int rangeCount = m_store.GetCount();
    const std::string rangeTree = Render(m_sink.Shown(), CIndexTreeContent::kRoot);
    MarkLogRead();

    m_refresher->TimedReload(m_settings.GetZelURL(), c.keepRange);
    ASSERT_TRUE(ServeUntilIdle());
    CTime from = -1;
    CTime to = -1;
    m_refresher->Loader()->GetRange(from, to);
    if (c.keepRange) {
      // The months download several at once, so their requests come in any order.
      std::vector<std::string> requests = Requests();
      ASSERT_FALSE(requests.empty());
      EXPECT_EQ(requests.front(), "top");
      std::sort(requests.begin() + 1, requests.end());
      EXPECT_EQ(requests, (std::vector<std::string>{"top", CSiteGenerator::ArchiveFileName({2003, 2}),
                                                    CSiteGenerator::ArchiveFileName({2003, 3}),
                                                    CSiteGenerator::ArchiveFileName({2003, 4})}));
      EXPECT_EQ(from, At(2003, 2, 1));
      EXPECT_EQ(to, At(2003, 4, 30));
      EXPECT_EQ(m_store.GetCount(), rangeCount);
      EXPECT_EQ(Render(m_sink.Shown(), CIndexTreeContent::kRoot), rangeTree);
    } else {
      EXPECT_EQ(Requests(), std::vector<std::string>{"top"});
      EXPECT_EQ(from, 0);
      EXPECT_EQ(to, 0);
      EXPECT_EQ(m_store.GetCount(), TopArticles());
    }
    EXPECT_EQ(m_sink.Texts().back(), "Done");
    ExpectShownIsTheStoreInTheView();
    m_refresher.reset();
  }
}

// A word of the site's titles that some articles have and others lack.
std::string SomeTitleWord(const CIndexTreeContent& content) {
  const int leaf = content.FirstLeaf();
  if (leaf == CIndexTreeContent::kRoot) return {};
  const std::string title(content.BytesOf(leaf));
  return title.substr(0, title.find(' '));
}

// Filters typed while loads download and build, and with newest first set: every build takes
// the options of its time, and the tree shown at the end is the store's with the last ones,
// built on the worker; the filter stays through a reload and a view change.
TEST_F(TreeRefresherTest, AFilterTypedDuringLoadsHoldsThroughReloadsAndViews) {
  m_refresher->Start(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  const std::string word = SomeTitleWord(m_sink.Shown());
  ASSERT_FALSE(word.empty());
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:200"));
  m_refresher->Reload(m_settings.GetZelURL());
  size_t typed = 0;
  ASSERT_TRUE(ServeUntilIdle([&] {
    if (typed < word.size()) m_refresher->SetFilter(word.substr(0, ++typed));
  }));
  m_refresher->SetNewestFirst(true);
  ASSERT_TRUE(ServeUntilIdle());
  CTreeBuildOptions options;
  options.filter = CTreeFilter(word);
  options.newestFirst = true;
  EXPECT_TRUE(SameTree(m_sink.Shown(), Expected(m_refresher->ViewMode(), options)));
  EXPECT_TRUE(m_sink.Shown().filtered);
  EXPECT_EQ(m_sink.Shown().options, m_refresher->OptionsGeneration());
  EXPECT_LT(m_sink.Shown().nodes.size(), Expected(m_refresher->ViewMode()).nodes.size());
  EXPECT_EQ(m_sink.ShownOffUiThread(), 0);

  ASSERT_TRUE(s_site->ClearFaults());
  m_refresher->Reload(m_settings.GetZelURL());
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_SOURCE);
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_TRUE(SameTree(m_sink.Shown(), Expected(CIndexTreeBuilder::VIEW_BY_SOURCE, options)));

  m_refresher->SetFilter("");  // cleared: the whole tree again
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_FALSE(m_sink.Shown().filtered);
  options.filter = CTreeFilter();
  EXPECT_TRUE(SameTree(m_sink.Shown(), Expected(CIndexTreeBuilder::VIEW_BY_SOURCE, options)));
}

// A range load cancelled while its later months hang: the cancel ends it, the store keeps the
// top page and the months done (in order), the tree shows them, and the status says how many.
// The range load or the timed reload that loads the kept range again: both can be cancelled.
// A cancel asked for when no range load runs is refused, and the next range load runs whole.
TEST_F(TreeRefresherTest, ACancelledRangeLoadKeepsTheMonthsDoneAndSaysHowMany) {
  const std::vector<SiteMonth> months = [] {
    SiteOptions options;
    options.lastYear = 2003;
    options.lastMonth = 6;
    options.months = 12;
    return CSiteGenerator(options).ArchiveMonths();
  }();
  ASSERT_EQ(months.size(), 12u);
  const CTime from = At(months.front().year, months.front().month, 1);
  const CTime to = At(2003, 6, 30);
  constexpr int kDone = 3;  // the months that answer; the others hang far past the test's wait
  const struct {
    const char* name;
    bool timed;
  } cases[] = {{"range load", false}, {"timed reload keeping the range", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    s_site->ClearFaults();
    m_refresher = std::make_unique<CTreeRefresher>(&m_store, &m_settings, &m_sink);
    m_refresher->Start(m_settings.GetZelURL());
    ASSERT_TRUE(ServeUntilIdle());
    EXPECT_FALSE(m_refresher->CancelRangeLoad());  // nothing runs: refused
    if (c.timed) {
      m_refresher->LoadRange(true, from, to);
      ASSERT_TRUE(ServeUntilIdle());
    }
    for (size_t i = kDone; i < months.size(); ++i) {
      ASSERT_TRUE(s_site->SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName(months[i]), "stall:120000"));
    }
    const int endsBefore = m_sink.ProgressEnds();
    if (c.timed) {
      m_refresher->TimedReload(m_settings.GetZelURL(), true);
    } else {
      m_refresher->LoadRange(true, from, to);
    }
    ASSERT_TRUE(m_sink.ServeUntil([&] { return m_refresher->IsLoadingRange() && m_sink.ProgressDone() == kDone; }));
    EXPECT_TRUE(m_refresher->CancelRangeLoad());
    const bool ended = ServeUntilIdle();
    if (!ended) {  // the cancel did not reach the transfers: end them as the frame does at exit
      CNetDownloader::Shutdown();
      Shutdown();
      CNetDownloader::Resume();
    }
    ASSERT_TRUE(ended);

    const CArchiveLoader::RangeLoadOutcome outcome = m_refresher->Loader()->LastRangeLoad();
    EXPECT_EQ(outcome.months, 12);
    EXPECT_EQ(outcome.done, kDone);
    EXPECT_TRUE(outcome.cancelled);
    std::vector<std::string> expected;
    SiteOptions options;
    options.baseUrl = s_site->Url();
    options.lastYear = 2003;
    options.lastMonth = 6;
    options.months = 12;
    options.topArticles = kTopArticles;
    const CSiteGenerator site(options);
    for (const SiteArticle& article : site.TopArticles()) expected.push_back(article.url);
    for (int i = 0; i < kDone; ++i) {
      for (const SiteArticle& article : site.ArchiveArticles(months[i].year, months[i].month)) {
        expected.push_back(article.url);
      }
    }
    std::vector<std::string> stored;
    m_store.ForEachArticle(0, [&](int, const CArticle& article) { stored.emplace_back(article.Url()); });
    EXPECT_EQ(stored, expected);
    EXPECT_EQ(m_sink.Texts().back(), "中止しました (3 / 12 か月)");
    EXPECT_EQ(m_sink.ProgressEnds(), endsBefore + 1);
    EXPECT_FALSE(m_refresher->IsLoadingRange());
    ExpectShownIsTheStoreInTheView();

    // The cancel is spent: the same range loads whole once the months answer again.
    s_site->ClearFaults();
    m_refresher->LoadRange(true, from, to);
    ASSERT_TRUE(ServeUntilIdle());
    EXPECT_EQ(m_refresher->Loader()->LastRangeLoad().done, 12);
    EXPECT_FALSE(m_refresher->Loader()->LastRangeLoad().cancelled);
    EXPECT_EQ(m_sink.Texts().back(), "");
    m_refresher.reset();
    m_store.Clear();
  }
}

// Where in a load the shutdown comes: the first load still held, its download running (cut
// short, as the frame does), or its content waiting for the UI thread.
enum class Stage { Held, Downloading, HandingOver };

struct ShutdownCase {
  const char* name;
  Stage stage;
  int topRequests;
  std::vector<std::string> texts;
};

void PrintTo(const ShutdownCase& c, std::ostream* out) { *out << c.name; }

class TreeRefresherShutdownTest : public TreeRefresherTest, public testing::WithParamInterface<ShutdownCase> {};

// The shutdown returns, the loads still waiting are dropped, nothing more is shown, and the
// last status text is not "Done".
TEST_P(TreeRefresherShutdownTest, EndsTheLoadAndDropsTheWaitingOnes) {
  const ShutdownCase& c = GetParam();
  switch (c.stage) {
    case Stage::Held:
      m_refresher->HoldFirstLoad(std::chrono::minutes(10));
      m_refresher->Start(m_settings.GetZelURL());
      m_refresher->Reload(m_settings.GetZelURL());
      Shutdown();
      break;
    case Stage::Downloading:
      ASSERT_TRUE(s_site->SetFault("/orvantis/", "stall:20000"));
      m_refresher->Start(m_settings.GetZelURL());
      m_refresher->Reload(m_settings.GetZelURL());
      ASSERT_TRUE(m_sink.ServeUntil([this] { return TopRequests() > 0; }));
      CNetDownloader::Shutdown();
      Shutdown();
      CNetDownloader::Resume();
      break;
    case Stage::HandingOver:
      m_refresher->Start(m_settings.GetZelURL());
      m_refresher->Reload(m_settings.GetZelURL());
      ASSERT_TRUE(m_sink.ServeUntil([this] { return m_sink.HandOverWaiting(); }));
      Shutdown();
      break;
  }
  EXPECT_FALSE(m_refresher->IsLoading());
  EXPECT_EQ(TopRequests(), c.topRequests);
  EXPECT_EQ(m_sink.Texts(), c.texts);
  EXPECT_EQ(m_sink.Shows(), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, TreeRefresherShutdownTest,
                         testing::Values(ShutdownCase{"Held", Stage::Held, 0, {}},
                                         ShutdownCase{"Downloading", Stage::Downloading, 1, {kAnalysing}},
                                         ShutdownCase{"HandingOver", Stage::HandingOver, 1, {kAnalysing}}),
                         [](const testing::TestParamInfo<ShutdownCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The unread articles below `node`, counted from the leaves.
int UnreadBelow(const CIndexTreeContent& content, int node) {
  int unread = 0;
  for (const int child : content.ChildrenOf(node)) {
    const CIndexTreeContent::Node& item = content.nodes[child];
    unread += item.group ? UnreadBelow(content, child) : (item.read ? 0 : 1);
  }
  return unread;
}

// Read state goes by the article's address: of the articles that share a title (stored with
// "0" suffixes that depend on the load order), exactly those whose address is marked are read,
// and every group counts its unread articles, in every view.
TEST_F(TreeRefresherTest, ReadStateFollowsTheAddressAcrossSuffixedTitlesAndGroupsCountTheUnread) {
  SiteOptions options;
  options.topArticles = kTopArticles;
  options.baseUrl = s_site->Url();
  options.lastYear = 2003;  // as kSiteArgs
  options.lastMonth = 6;
  options.months = 12;
  const CSiteGenerator site(options);
  std::map<std::string, std::vector<std::string>> urlsByTitle;
  for (const auto& article : site.TopArticles()) urlsByTitle[article.title].push_back(article.url);
  std::set<std::string> read;
  for (const auto& [title, urls] : urlsByTitle) {
    if (urls.size() > 1) read.insert(urls.back());  // one of each repeated title, not the first
  }
  ASSERT_FALSE(read.empty());
  std::atomic<int> lookups{0};
  m_refresher->SetReadLookup([&](const std::string& url) {
    ++lookups;
    return read.count(url) != 0;
  });
  m_refresher->Start(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  for (const int mode : {CIndexTreeBuilder::VIEW_BY_DATE, CIndexTreeBuilder::VIEW_BY_SOURCE,
                         CIndexTreeBuilder::VIEW_BY_DATE_SOURCE}) {
    SCOPED_TRACE(mode);
    m_refresher->ChangeView(mode);
    ASSERT_TRUE(ServeUntilIdle());
    const CIndexTreeContent& shown = m_sink.Shown();
    int readLeaves = 0;
    int suffixedRead = 0;
    for (int node = 0; node < static_cast<int>(shown.nodes.size()); ++node) {
      const CIndexTreeContent::Node& item = shown.nodes[node];
      if (item.group) {
        EXPECT_EQ(item.unread, UnreadBelow(shown, node)) << shown.BytesOf(node);
        continue;
      }
      const std::string title(shown.BytesOf(node));
      const std::string url = m_refresher->Loader()->GetUrl(title);
      EXPECT_EQ(item.read, read.count(url) != 0) << title;
      readLeaves += item.read ? 1 : 0;
      if (item.read && urlsByTitle.count(title) == 0) ++suffixedRead;
    }
    EXPECT_EQ(readLeaves, static_cast<int>(read.size()));
    EXPECT_GT(suffixedRead, 0) << "no read article has a suffixed title";
  }
  EXPECT_GT(lookups.load(), 0);
}

// The program's marks, told to the refresher as they are made, show in every later rebuild: a
// view change, a build on the worker for unread only (marks made while it runs included), a
// reload of the unchanged page, a range load that changes what the walk meets and the reload
// back to the top page. A rebuild over an unchanged page asks the marks nothing.
TEST_F(TreeRefresherTest, RebuildsShowTheMarksMadeSinceAndAskOnlyForWhatChanged) {
  std::mutex mutex;
  std::set<std::string> read;  // the marks, as the state database keeps them
  std::atomic<int> lookups{0};
  m_refresher->SetReadLookup([&](const std::string& url) {
    ++lookups;
    std::lock_guard lock(mutex);
    return read.count(url) != 0;
  });
  const auto mark = [&](const std::string& url, bool isRead) {
    {
      std::lock_guard lock(mutex);
      if (isRead) {
        read.insert(url);
      } else {
        read.erase(url);
      }
    }
    m_refresher->NoteMark(url, isRead);
  };
  const auto urls = [this] {
    std::vector<std::string> all;
    m_refresher->Loader()->ForEachArticle([&](const CArticle& article) { all.emplace_back(article.Url()); });
    return all;
  };
  const auto expectShownAsMarked = [&](const char* after) {
    SCOPED_TRACE(after);
    const CIndexTreeContent& shown = m_sink.Shown();
    int leaves = 0;
    for (int node = 0; node < static_cast<int>(shown.nodes.size()); ++node) {
      const CIndexTreeContent::Node& item = shown.nodes[node];
      if (item.group) {
        EXPECT_EQ(item.unread, UnreadBelow(shown, node)) << shown.BytesOf(node);
        continue;
      }
      ++leaves;
      const std::string url = m_refresher->Loader()->GetUrl(std::string(shown.BytesOf(node)));
      std::lock_guard lock(mutex);
      EXPECT_EQ(item.read, read.count(url) != 0) << url;
    }
    EXPECT_GT(leaves, 0);
  };
  m_refresher->Start(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  const std::vector<std::string> top = urls();
  ASSERT_GT(top.size(), 10u);
  mark(top[0], true);
  mark(top[5], true);
  mark(top[5], false);
  mark(top[7], true);
  lookups = 0;
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_SOURCE);
  ASSERT_TRUE(ServeUntilIdle());
  expectShownAsMarked("a view change");
  EXPECT_EQ(lookups.load(), 0);

  m_refresher->SetUnreadOnly(true);
  mark(top[9], true);  // while the worker builds, or before it does
  ASSERT_TRUE(ServeUntilIdle());
  m_refresher->SetUnreadOnly(false);
  ASSERT_TRUE(ServeUntilIdle());
  expectShownAsMarked("unread only and back");

  // Marks made once the worker's build has looked its articles up, while its content waits for
  // the UI thread.
  const int shows = m_sink.Shows();
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_DATE);
  ASSERT_TRUE(WaitFor([this] { return m_sink.HandOverWaiting(); }));
  mark(top[2], true);
  mark(top[0], false);
  ASSERT_TRUE(m_sink.ServeUntil([&] { return m_sink.Shows() > shows; }));
  expectShownAsMarked("marks made while the built tree waits");

  lookups = 0;
  m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  expectShownAsMarked("a reload of the unchanged page");
  EXPECT_EQ(lookups.load(), 0);

  m_refresher->LoadRange(true, At(2003, 3, 1), At(2003, 4, 30));
  ASSERT_TRUE(ServeUntilIdle());
  const std::vector<std::string> range = urls();
  ASSERT_NE(range, top);
  mark(range.back(), true);
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_DATE);
  ASSERT_TRUE(ServeUntilIdle());
  expectShownAsMarked("a range load");
  m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  expectShownAsMarked("the reload back to the top page");
}

// Articles that the previous load of the same page did not list are new: flagged in the tree
// and counted in the status bar; a load that brings nothing new says "Done" and flags none.
TEST_F(TreeRefresherTest, ArticlesNewSinceThePreviousLoadAreFlaggedAndCounted) {
  const auto freshLeaves = [this] {
    int fresh = 0;
    for (const CIndexTreeContent::Node& node : m_sink.Shown().nodes) fresh += node.fresh ? 1 : 0;
    return fresh;
  };
  CRecordingNotifier notifier;
  ASSERT_TRUE(s_site->SetFault("/orvantis/", "status:404"));
  m_refresher->Start(m_settings.GetZelURL());  // lists nothing: the page fails, no copy is saved
  ASSERT_TRUE(ServeUntilIdle());
  ASSERT_EQ(m_store.GetCount(), 0);
  s_site->ClearFaults();
  m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_EQ(m_sink.Texts().back(), "新着 " + std::to_string(TopArticles()) + " 件");
  EXPECT_EQ(freshLeaves(), m_store.GetCount());
  m_refresher->ChangeView(CIndexTreeBuilder::VIEW_BY_SOURCE);  // a view change keeps the flags
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_EQ(freshLeaves(), m_store.GetCount());
  m_refresher->Reload(m_settings.GetZelURL());
  ASSERT_TRUE(ServeUntilIdle());
  EXPECT_EQ(m_sink.Texts().back(), "Done");
  EXPECT_EQ(freshLeaves(), 0);
}

}  // namespace
