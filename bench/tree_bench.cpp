// The tree's rebuild of 100,000 articles in each view, next to the toolkit's floor: the same
// number of items inserted into a bare QTreeWidget. Then how long the UI thread's event loop
// stalls while the shown tree bar loads from the index site: a range of archive months, and a
// reload of a very large top page. Last, the heap bytes
// that 100,000 articles take in the store and in the tree of a view, against their text.
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "bench/uibenchsupport.h"
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/articleflagcache.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreebuilder.h"
#include "tests/support/indexsiteprocess.h"
#include "marvik/state/statedatabase.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

namespace {

using marvik::bench::AnswerDateRange;
using marvik::bench::CQuietHost;
using marvik::bench::ChangeViewAndWait;
using marvik::bench::HeapInUse;
using marvik::bench::LongestGapUntil;

constexpr int kArticles = 100000;
constexpr int kRebuildDeadlineMs = 60000;

// A view change on `bar`, from the command until its tree is shown and its worker has ended the
// rebuild by freeing the old tree: a rebuild's whole cost, and the next one measured (of another
// bar, in the alternated pairs) does not share the processor with this one's end.
void ShowView(CIndexTreeBar& bar, int mode) {
  ChangeViewAndWait(bar, mode, kRebuildDeadlineMs);
  QElapsedTimer waited;
  waited.start();
  while (bar.IsLoading() && waited.elapsed() < kRebuildDeadlineMs) std::this_thread::yield();
}

// One store of 100,000 articles from a generated page, shared by every benchmark.
struct Fixture {
  marvik::test::CTempDir temp;
  std::string dir;
  std::unique_ptr<CAppSettings> settings;
  CIndexStore store;
  std::vector<QString> titles;

  Fixture() {
    dir = temp.Path();
    settings = std::make_unique<CAppSettings>(dir + "data.ini");
    settings->SetDateFormat("%Y/%m/%d");
    marvik::site::SiteOptions options;
    options.topArticles = kArticles;
    const marvik::site::CSiteGenerator generator(options);
    marvik::WriteTextFile(dir + "page.zel", generator.TopPage());
    store.AnalyseFile(dir + "page.zel");
    for (const auto& article : generator.TopArticles()) {
      titles.push_back(QString::fromStdString(marvik::Cp932ToUtf8(article.title)));
    }
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

void BM_BareTreeWidget(benchmark::State& state) {
  Fixture& fixture = Shared();
  QTreeWidget tree;
  for (auto _ : state) {
    tree.setUpdatesEnabled(false);
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(fixture.titles.size()));
    for (const QString& title : fixture.titles) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, title);
      items.append(item);
    }
    tree.addTopLevelItems(items);
    tree.setUpdatesEnabled(true);
  }
}

// What a rebuild costs once a load has shown the page: a view change (or a rebuild in the same
// view) over the loaded store, from the command until the new tree is shown. The bar's first
// load fails quietly (no URL); the store is then filled directly, and one rebuild in another
// view stands in for the load's own rebuild at its end, which a user's view change always
// follows. Each measured rebuild then builds the whole content on the worker and swaps it into
// the model on the UI thread.
void RebuildAfterLoad(benchmark::State& state, CQuietHost& host, CIndexTreeBar& bar) {
  Fixture& fixture = Shared();
  bar.Initialize();
  while (!host.LoadEnded()) QCoreApplication::processEvents();
  fixture.store.Clear();
  fixture.store.AnalyseFile(fixture.dir + "page.zel");
  const int mode = static_cast<int>(state.range(0));
  ShowView(bar, mode == CIndexTreeBar::VIEW_BY_SOURCE ? CIndexTreeBar::VIEW_BY_DATE : CIndexTreeBar::VIEW_BY_SOURCE);
  for (auto _ : state) ShowView(bar, mode);
}

void BM_RebuildTree(benchmark::State& state) {
  Fixture& fixture = Shared();
  CQuietHost host;
  CIndexTreeBar bar(&host, &fixture.store, fixture.settings.get(), nullptr);
  RebuildAfterLoad(state, host, bar);
  state.counters["groups"] = bar.GetTreeCtrl()->model()->rowCount();
}

// The bar's read marks in `marks`, as the main window gives them: each row's mark, and a snapshot
// of the marks for each build on the worker.
class CDatabaseMarks final : public IReadMarks {
 public:
  explicit CDatabaseMarks(CStateDatabase& marks) : m_marks(marks) {}
  bool IsRead(const std::string& url) const override { return m_marks.IsRead(url); }
  void SetRead(const std::string& url, bool read) override { m_marks.SetRead(url, read); }
  Lookup Snapshot() const override {
    std::shared_ptr<const CStateDatabase::CReadSnapshot> snapshot = m_marks.ReadSnapshot();
    return [snapshot](const std::string& url) { return snapshot->IsRead(url); };
  }

 private:
  CStateDatabase& m_marks;
};

// The same rebuild with read state from a real state database that marks every third article
// read, wired as the main window wires it: the rows bold or not, the groups counted. The
// articles' flags come from the build before where it holds them (here all: neither the page
// nor the marks changed); BM_BuildTreeContentLookingUpReadState shows what a build costs that
// has to look every article up.
void BM_RebuildTreeWithReadState(benchmark::State& state) {
  Fixture& fixture = Shared();
  CStateDatabase marks(fixture.dir + "marks-" + std::to_string(state.range(0)) + ".db");
  CArchiveLoader reader(&fixture.store, fixture.settings.get());
  int n = 0;
  reader.ForEachArticle([&](const CArticle& article) {
    if (n++ % 3 == 0) marks.SetRead(std::string(article.Url()), true);
  });
  marks.Flush();  // the marks' commit is no part of a rebuild
  CQuietHost host;
  CDatabaseMarks readMarks(marks);
  CIndexTreeBar bar(&host, &fixture.store, fixture.settings.get(), nullptr);
  bar.SetReadMarks(&readMarks);
  RebuildAfterLoad(state, host, bar);
  state.counters["read"] = static_cast<double>(marks.ReadCount());
}

// The read state's cost as a pair: a bar without read state and one with it over the same
// store, filled once, their rebuilds alternated so that the store's layout in memory and a busy
// moment of the machine fall on both alike (apart, the two rebuilds' times swung between runs by
// more than the cost measured). The two sums go to the ratio rows under these names.
std::map<std::string, double> g_pairedRebuildNs;

void BM_RebuildPaired(benchmark::State& state) {
  Fixture& fixture = Shared();
  const int mode = static_cast<int>(state.range(0));
  CStateDatabase marks(fixture.dir + "paired-" + std::to_string(mode) + ".db");
  CQuietHost plainHost;
  CQuietHost markedHost;
  CDatabaseMarks readMarks(marks);
  CIndexTreeBar plain(&plainHost, &fixture.store, fixture.settings.get(), nullptr);
  CIndexTreeBar marked(&markedHost, &fixture.store, fixture.settings.get(), nullptr);
  marked.SetReadMarks(&readMarks);
  plain.Initialize();
  marked.Initialize();
  while (!plainHost.LoadEnded() || !markedHost.LoadEnded()) QCoreApplication::processEvents();
  fixture.store.Clear();
  fixture.store.AnalyseFile(fixture.dir + "page.zel");
  CArchiveLoader reader(&fixture.store, fixture.settings.get());
  int n = 0;
  reader.ForEachArticle([&](const CArticle& article) {
    if (n++ % 3 == 0) marks.SetRead(std::string(article.Url()), true);
  });
  marks.Flush();
  const int other = mode == CIndexTreeBar::VIEW_BY_SOURCE ? CIndexTreeBar::VIEW_BY_DATE : CIndexTreeBar::VIEW_BY_SOURCE;
  ShowView(plain, other);
  ShowView(marked, other);
  marvik::bench::CTurns turns(2);
  for (auto _ : state) {
    turns.Time(0, [&] { ShowView(plain, mode); });
    turns.Time(1, [&] { ShowView(marked, mode); });
  }
  g_pairedRebuildNs["without/" + std::to_string(mode)] = turns.MeanNs(0);
  g_pairedRebuildNs["with/" + std::to_string(mode)] = turns.MeanNs(1);
}

// The first mark after a rebuild (an article opened from the tree, or its address visited in a
// tab): the shown tree's articles at that address found and marked read.
// Each iteration rebuilds first (not measured), so that every mark is the first on its tree.
void BM_FirstMarkAfterRebuild(benchmark::State& state) {
  Fixture& fixture = Shared();
  CStateDatabase marks(fixture.dir + "first-mark.db");
  CQuietHost host;
  CDatabaseMarks readMarks(marks);
  CIndexTreeBar bar(&host, &fixture.store, fixture.settings.get(), nullptr);
  bar.SetReadMarks(&readMarks);
  bar.Initialize();
  while (!host.LoadEnded()) QCoreApplication::processEvents();
  fixture.store.Clear();
  fixture.store.AnalyseFile(fixture.dir + "page.zel");
  std::vector<std::string> urls;
  CArchiveLoader reader(&fixture.store, fixture.settings.get());
  reader.ForEachArticle([&](const CArticle& article) { urls.emplace_back(article.Url()); });
  ShowView(bar, CIndexTreeBar::VIEW_BY_SOURCE);  // the load's own rebuild
  size_t next = 0;
  bool marked = true;
  for (auto _ : state) {
    state.PauseTiming();
    ShowView(bar, CIndexTreeBar::VIEW_BY_DATE);
    state.ResumeTiming();
    marked = bar.MarkArticle(urls[next], true) && marked;
    next = (next + 7919) % urls.size();
  }
  marks.Flush();
  if (!marked) state.SkipWithError("an address of the tree was not found");
}

// The worker's part of a rebuild alone: the tree's content built from the loader's articles.
void BM_BuildTreeContent(benchmark::State& state) {
  Fixture& fixture = Shared();
  CArchiveLoader loader(&fixture.store, fixture.settings.get());
  const int mode = static_cast<int>(state.range(0));
  size_t nodes = 0;
  for (auto _ : state) {
    CIndexTreeBuilder builder(fixture.settings->GetDateFormat());
    builder.Build(mode, loader);
    nodes = builder.Content().nodes.size();
  }
  state.counters["nodes"] = static_cast<double>(nodes);
}

// The worker's part with read state (a filter keystroke's build, or a reload's of an unchanged
// page): each article's flags from the build before, as the refresher keeps them.
void BuildContentWithReadState(benchmark::State& state, bool cached) {
  Fixture& fixture = Shared();
  CStateDatabase marks(fixture.dir + "content-marks-" + std::to_string(state.range(0)) + (cached ? "c" : "") + ".db");
  CArchiveLoader loader(&fixture.store, fixture.settings.get());
  int n = 0;
  loader.ForEachArticle([&](const CArticle& article) {
    if (n++ % 3 == 0) marks.SetRead(std::string(article.Url()), true);
  });
  marks.Flush();
  const int mode = static_cast<int>(state.range(0));
  auto flags = std::make_unique<CArticleFlagCache>();
  const auto build = [&] {
    CIndexTreeBuilder builder(fixture.settings->GetDateFormat());
    std::shared_ptr<const CStateDatabase::CReadSnapshot> snapshot = marks.ReadSnapshot();
    builder.SetReadLookup([snapshot](const std::string& url) { return snapshot->IsRead(url); });
    builder.SetFlagCache(flags.get());
    builder.Build(mode, loader);
  };
  if (cached) build();  // the build of the load before
  for (auto _ : state) {
    if (!cached) {
      state.PauseTiming();
      flags = std::make_unique<CArticleFlagCache>();
      state.ResumeTiming();
    }
    build();
  }
}

void BM_BuildTreeContentWithReadState(benchmark::State& state) { BuildContentWithReadState(state, true); }

// The same build with nothing from a build before, as after a load that changed the whole
// page: each article's mark looked up by its address, the addresses kept and indexed.
void BM_BuildTreeContentLookingUpReadState(benchmark::State& state) { BuildContentWithReadState(state, false); }

BENCHMARK(BM_BareTreeWidget)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BuildTreeContent)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildTreeContentWithReadState)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BuildTreeContentLookingUpReadState)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5);
// Ten rebuilds each (a tenth of a second), five times over: the ratios between them are taken
// from the medians of the five means, which one busy moment of a shared machine does not sway.
BENCHMARK(BM_RebuildTree)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_RebuildTreeWithReadState)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5);
BENCHMARK(BM_RebuildPaired)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_FirstMarkAfterRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

// --- How long the UI thread stalls while the tree bar loads ---

constexpr double kStallTargetMs = 50;
constexpr double kFilterStallTargetMs = 30;
constexpr double kFilterShownTargetMs = 100;
constexpr int kStallRuns = 3;
constexpr int kLoadDeadlineMs = 120000;

// Waits, serving events, for the bar's running and waiting loads to end.
bool WaitForLoads(const CIndexTreeBar& bar) { return LongestGapUntil([&] { return !bar.IsLoading(); }, kLoadDeadlineMs) >= 0; }

// A shown tree bar on its own store, set up as the main window sets it up (read marks in a state
// database beside data.ini), whose first load of the site's top page has ended; every third
// article has then been marked read through the tree, as a reader marks them.
struct StallSetup {
  CQuietHost host;
  CAppSettings settings;
  CIndexStore store;
  CStateDatabase marks;
  CDatabaseMarks readMarks{marks};
  CIndexTreeBar bar;
  bool ready = false;

  StallSetup(const std::string& iniPath, const marvik::test::CIndexSiteProcess& site)
      : settings(iniPath),
        marks(iniPath.substr(0, iniPath.rfind('/') + 1) + CStateDatabase::kFileName),
        bar(&host, &store, &settings, nullptr) {
    settings.SetZelURL(site.TopUrl());
    settings.SetDateFormat("%Y/%m/%d");
    bar.SetIndexUrl(settings.GetZelURL());
    bar.SetViewMode(settings.GetTreeView());
    bar.SetReadMarks(&readMarks);
    bar.resize(300, 700);
    bar.show();
    bar.Initialize();
    ready = site.IsRunning() && WaitForLoads(bar) && store.GetCount() > 0;
    if (!ready) return;
    std::vector<std::string> urls;
    CArchiveLoader reader(&store, &settings);
    reader.ForEachArticle([&urls](const CArticle& article) { urls.emplace_back(article.Url()); });
    for (size_t i = 0; i < urls.size(); i += 3) bar.MarkArticle(urls[i], true);
    marks.Flush();
  }
};

// The longest stall of kStallRuns runs of `measure` (which gives -1 when its load failed).
double WorstOf(const char* what, const std::function<double()>& measure) {
  double worst = 0;
  for (int run = 0; run < kStallRuns; ++run) {
    const double gap = measure();
    std::printf("%s, run %d: longest gap %.1f ms\n", what, run + 1, gap);
    if (gap < 0) return -1;
    worst = std::max(worst, gap);
  }
  return worst;
}

// Two years of archive months, each answered after 100 ms, through the date range dialog. The
// loads run one after another from a reload (not measured), so each starts from the top page.
double RangeLoadStall() {
  constexpr int kMonths = 24;
  marvik::test::CScopedDataDir data;
  marvik::test::CIndexSiteProcess site({"--delay-ms", "100", "--months", std::to_string(kMonths)});
  StallSetup setup(data.File("data.ini"), site);
  if (!setup.ready) return -1;
  marvik::site::SiteOptions options;
  options.months = kMonths;
  const marvik::site::CSiteGenerator generator(options);
  const std::vector<marvik::site::SiteMonth> months = generator.ArchiveMonths();
  int expected = static_cast<int>(generator.TopArticles().size());
  for (const auto& month : months) {
    expected += static_cast<int>(generator.ArchiveArticles(month.year, month.month).size());
  }
  return WorstOf("range load", [&] {
    setup.bar.Reload();
    if (!WaitForLoads(setup.bar)) return -1.0;
    AnswerDateRange(&setup.bar, months.front(), months.back());
    setup.bar.SelectDateRange();
    const double gap = LongestGapUntil([&] { return !setup.bar.IsLoading(); }, kLoadDeadlineMs);
    return setup.store.GetCount() == expected ? gap : -1.0;
  });
}

// A reload of a top page of kArticles articles: downloaded, analysed and built on the worker, the
// tree taken by the UI thread.
double ReloadStall() {
  marvik::test::CScopedDataDir data;
  marvik::test::CIndexSiteProcess site({"--articles", std::to_string(kArticles)});
  StallSetup setup(data.File("data.ini"), site);
  if (!setup.ready) return -1;
  return WorstOf("reload", [&] {
    setup.bar.Reload();
    const double gap = LongestGapUntil([&] { return !setup.bar.IsLoading(); }, kLoadDeadlineMs);
    return setup.store.GetCount() == kArticles ? gap : -1.0;
  });
}

// One keystroke in the filter box over kArticles articles: a digit (most titles have some), a
// second one, then Esc (the full tree back with its state). Each is a real key event to the box;
// the tree for it is built on the worker. The longest gap of the UI thread's loop, and how long
// until the tree for the key is shown.
struct FilterKeyFigures {
  double stallMs = -1;
  double shownMs = -1;
};

FilterKeyFigures FilterKeystroke() {
  marvik::test::CScopedDataDir data;
  marvik::test::CIndexSiteProcess site({"--articles", std::to_string(kArticles)});
  StallSetup setup(data.File("data.ini"), site);
  FilterKeyFigures figures;
  if (!setup.ready || setup.store.GetCount() != kArticles) return figures;
  QLineEdit* box = setup.bar.GetFilterBox();
  box->setFocus();
  setup.bar.GetTreeCtrl()->expand(setup.bar.GetTreeCtrl()->model()->index(0, 0));
  int shown = 0;
  QObject::connect(&setup.bar, &CIndexTreeBar::treeRebuilt, &setup.bar, [&shown] { ++shown; });
  struct Key {
    Qt::Key key;
    const char* text;
  };
  figures.stallMs = 0;
  figures.shownMs = 0;
  for (const Key& key : {Key{Qt::Key_1, "1"}, Key{Qt::Key_2, "2"}, Key{Qt::Key_Escape, ""}}) {
    const int before = shown;
    QElapsedTimer clock;
    qint64 shownAt = -1;
    QTimer::singleShot(5, box, [&] {
      clock.start();
      QKeyEvent press(QEvent::KeyPress, key.key, Qt::NoModifier, QString::fromLatin1(key.text));
      QApplication::sendEvent(box, &press);
      QKeyEvent release(QEvent::KeyRelease, key.key, Qt::NoModifier, QString::fromLatin1(key.text));
      QApplication::sendEvent(box, &release);
    });
    const double gap = LongestGapUntil([&] {
      if (shownAt < 0 && shown > before && clock.isValid()) shownAt = clock.elapsed();
      return shownAt >= 0 && !setup.bar.IsLoading();
    }, kLoadDeadlineMs);
    std::printf("filter key '%s': longest gap %.1f ms, tree shown after %lld ms (%d rows at the top)\n", key.text,
                gap, static_cast<long long>(shownAt), setup.bar.GetTreeCtrl()->model()->rowCount());
    if (gap < 0) return {};
    figures.stallMs = std::max(figures.stallMs, gap);
    figures.shownMs = std::max(figures.shownMs, static_cast<double>(shownAt));
  }
  return figures;
}

// --- Heap bytes of the store and the tree against the bytes of the articles' texts ---

constexpr double kMemoryTarget = 3.0;

// Fills a new store from the page and builds the tree of each view on it as the tree bar keeps
// it; the row of the view that takes the most bytes.
marvik::bench::Row MemoryRow() {
  Fixture& fixture = Shared();
  const char* const views[] = {"by date", "by source", "by date and source"};
  double worstHeap = -1;
  double worstText = 0;
  const char* worstView = "";
  for (int mode = 0; mode < 3; ++mode) {
    const double before = HeapInUse();
    auto store = std::make_unique<CIndexStore>();
    store->AnalyseFile(fixture.dir + "page.zel");
    const double storeHeap = HeapInUse() - before;
    auto loader = std::make_unique<CArchiveLoader>(store.get(), fixture.settings.get());
    CIndexTreeModel::Content content;
    {
      CIndexTreeBuilder builder(fixture.settings->GetDateFormat());
      builder.Build(mode, *loader);
      content = std::move(builder.Content());
    }
    const double heap = HeapInUse() - before;
    // Read state keeps more, in the refresher and in the shown content: each article's flags and
    // address, the index by address and each leaf's place. Shown beside the row, not in it.
    const double beforeFlags = HeapInUse();
    auto flags = std::make_unique<CArticleFlagCache>();
    CIndexTreeModel::Content withFlags;
    {
      CIndexTreeBuilder builder(fixture.settings->GetDateFormat());
      builder.SetReadLookup([](const std::string&) { return false; });
      builder.SetFlagCache(flags.get());
      builder.Build(mode, *loader);
      withFlags = std::move(builder.Content());
    }
    const double flagHeap = HeapInUse() - beforeFlags - (heap - storeHeap);
    double text = 0;
    for (int i = 0; i < store->GetCount(); ++i) {
      const std::optional<CArticle> article = store->GetArticle(i);
      text += static_cast<double>(article->Title().size() + article->Source().size() + article->Date().size() +
                                  article->Url().size());
    }
    std::printf("memory, %s: %.1f MB (store %.1f MB, tree %.1f MB) for %.1f MB of text (%d articles, %zu nodes);"
                " read state adds %.1f MB\n",
                views[mode], heap / 1e6, storeHeap / 1e6, (heap - storeHeap) / 1e6, text / 1e6, store->GetCount(),
                content.nodes.size(), flagHeap / 1e6);
    if (store->GetCount() != kArticles) {
      marvik::bench::Row failed;
      failed.figure = "memory: store + tree, 100,000 articles";
      failed.ours = "not measured";
      return failed;
    }
    if (heap / text > worstHeap / std::max(worstText, 1.0)) {
      worstHeap = heap;
      worstText = text;
      worstView = views[mode];
    }
  }
  marvik::bench::Row row;
  row.figure = std::string("memory: store + tree ") + worstView + ", 100,000 articles";
  row.ours = marvik::bench::FormatBytes(worstHeap);
  row.against = marvik::bench::FormatBytes(worstText) + " text";
  row.ratio = marvik::bench::FormatRatio(worstHeap / worstText);
  row.target = "<= " + marvik::bench::FormatRatio(kMemoryTarget);
  row.holds = worstHeap / worstText <= kMemoryTarget;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  marvik::bench::CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  benchmark::Initialize(&argc, argv);
  Shared();  // the store and the page are made before anything is measured
  marvik::bench::CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The memory figure first, before the stall runs have left their own allocations behind.
  const marvik::bench::Row memory = MemoryRow();
  using marvik::bench::Ratio;
  std::vector<marvik::bench::Row> rows;
  for (const Ratio& ratio : {
           Ratio{"tree rebuild by date vs bare QTreeWidget", "BM_RebuildTree/0/iterations:10/repeats:5_median",
                 "BM_BareTreeWidget/iterations:3", 1.5},
           Ratio{"tree rebuild by source vs bare QTreeWidget", "BM_RebuildTree/1/iterations:10/repeats:5_median",
                 "BM_BareTreeWidget/iterations:3", 1.5},
           Ratio{"tree rebuild by date and source vs bare QTreeWidget", "BM_RebuildTree/2/iterations:10/repeats:5_median",
                 "BM_BareTreeWidget/iterations:3", 1.5},
           Ratio{"tree rebuild by date with read state vs bare QTreeWidget",
                 "BM_RebuildTreeWithReadState/0/iterations:10/repeats:5_median", "BM_BareTreeWidget/iterations:3", 1.5},
       }) {
    rows.push_back(marvik::bench::RatioRow(reporter.Times(), ratio));
  }
  for (const Ratio& ratio : {
           Ratio{"tree rebuild by date with read state vs without (alternated)", "with/0", "without/0", 1.2},
           Ratio{"tree rebuild by date and source with read state vs without (alternated)", "with/2", "without/2", 1.2},
       }) {
    rows.push_back(marvik::bench::RatioRow(g_pairedRebuildNs, ratio));
  }
  rows.push_back(marvik::bench::LimitMsRow("UI stall, 24-month range load (worst of 3)", RangeLoadStall(),
                                           kStallTargetMs));
  rows.push_back(marvik::bench::LimitMsRow("UI stall, reload of 100,000 articles (worst of 3)", ReloadStall(),
                                           kStallTargetMs));
  const FilterKeyFigures filter = FilterKeystroke();
  rows.push_back(marvik::bench::LimitMsRow("UI stall, filter keystroke over 100,000 articles (worst of 3)",
                                           filter.stallMs, kFilterStallTargetMs));
  rows.push_back(marvik::bench::LimitMsRow("filter keystroke to filtered tree shown (worst of 3)", filter.shownMs,
                                           kFilterShownTargetMs));
  rows.push_back(memory);
  const bool holds = marvik::bench::ReportRows(rows);
  benchmark::Shutdown();
  marvik::SetNotifier(nullptr);
  return holds ? 0 : 1;
}
