// Ten years of archive months in the tree bar: 120 months of 10,000 articles (1,200,000), loaded
// as a user loads them, through the date range dialog of a shown tree bar from the index site on
// loopback (no delay). Measured on that bar:
//  - how long the UI thread's event loop stalls during the range load (the first load downloads
//    every month, the second finds every local copy unchanged) and during a view change;
//  - the heap bytes that the store and the tree of the date and source view take, as the bar
//    keeps them after the load, against the bytes of the articles' texts;
//  - a rebuild of the tree in each view, from the view command until the tree is shown, against
//    the toolkit's floor: as many items as there are articles inserted into a bare QTreeWidget.
//
//   scale_bench [--months N] [--articles N] [benchmark options]   (a smaller range for a look)
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "bench/uibenchsupport.h"
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreebuilder.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using marvik::bench::AnswerDateRange;
using marvik::bench::CQuietHost;
using marvik::bench::CCountingNotifier;
using marvik::bench::ChangeViewAndWait;
using marvik::bench::HeapInUse;
using marvik::bench::LongestGapUntil;
using marvik::bench::UsableCores;
using marvik::site::SiteMonth;

struct BenchSize {
  int months = 120;
  int articles = 10000;
  int Total() const { return months * articles; }
};

// 1200000 as "1,200,000".
std::string Grouped(int n) {
  const std::string digits = std::to_string(n);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}
BenchSize g_size;

constexpr double kStallTargetMs = 50;
constexpr double kRebuildTarget = 1.5;
constexpr double kMemoryTarget = 2.5;
constexpr int kRangeRuns = 2;  // the first downloads every month, the second revalidates them
constexpr int kDeadlineMs = 300000;

// The site, and a shown tree bar on its own store in the date and source view, set up as the
// main window sets it up but without read marks (tree_bench measures what they add). Made
// once: every figure is taken on this bar.
struct Scale {
  marvik::test::CScopedDataDir data;
  marvik::test::CIndexSiteProcess site;
  std::vector<SiteMonth> months;
  double heapBefore = 0;  // before the store and the bar were made
  double heapOfBar = 0;   // what the bar took with its first load (the top page's few articles)
  CQuietHost host;
  std::unique_ptr<CAppSettings> settings;
  std::unique_ptr<CIndexStore> store;
  std::unique_ptr<CIndexTreeBar> bar;
  bool ready = false;

  Scale()
      : site({"--months", std::to_string(g_size.months), "--archive-articles", std::to_string(g_size.articles),
              "--articles", "10"}) {
    marvik::site::SiteOptions options;
    options.months = g_size.months;
    options.archiveArticles = 0;  // only the months are needed here
    options.topArticles = 0;
    months = marvik::site::CSiteGenerator(options).ArchiveMonths();
    heapBefore = HeapInUse();
    settings = std::make_unique<CAppSettings>(data.File("data.ini"));
    settings->SetZelURL(site.TopUrl());
    settings->SetDateFormat("%Y/%m/%d");
    store = std::make_unique<CIndexStore>();
    bar = std::make_unique<CIndexTreeBar>(&host, store.get(), settings.get(), nullptr);
    bar->SetIndexUrl(settings->GetZelURL());
    bar->SetViewMode(CIndexTreeBuilder::VIEW_BY_DATE_SOURCE);
    bar->resize(300, 700);
    bar->show();
    bar->Initialize();
    ready = site.IsRunning() && WaitForLoads() && store->GetCount() > 0;
    heapOfBar = HeapInUse() - heapBefore;
  }

  bool WaitForLoads() const { return LongestGapUntil([this] { return !bar->IsLoading(); }, kDeadlineMs) >= 0; }
  // The articles a range load of every month gives, besides the top page's.
  bool HasRange() const { return store->GetCount() >= g_size.Total(); }
};

// Made in main, after the application and before anything is measured; gone before the
// application is.
std::unique_ptr<Scale> g_scale;
Scale& Shared() { return *g_scale; }

// The whole range, each run from a reload (not measured), so that each starts from the top page.
// The worst stall of the runs; -1 when a load did not give every month's articles.
double RangeLoadStall() {
  Scale& scale = Shared();
  if (!scale.ready) return -1;
  double worst = 0;
  for (int run = 0; run < kRangeRuns; ++run) {
    scale.bar->Reload();
    if (!scale.WaitForLoads()) return -1;
    AnswerDateRange(scale.bar.get(), scale.months.front(), scale.months.back());
    QElapsedTimer clock;
    clock.start();
    scale.bar->SelectDateRange();
    const double gap = LongestGapUntil([&] { return !scale.bar->IsLoading(); }, kDeadlineMs);
    std::printf("range load, run %d: %d articles in %lld ms, longest gap %.1f ms\n", run + 1, scale.store->GetCount(),
                static_cast<long long>(clock.elapsed()), gap);
    if (gap < 0 || !scale.HasRange()) return -1;
    worst = std::max(worst, gap);
  }
  return worst;
}

// The bytes of the articles' texts, as the store keeps them.
double TextBytes(CIndexStore& store) {
  double text = 0;
  store.ForEachArticle(0, [&](int, const CArticle& article) {
    text += static_cast<double>(article.Title().size() + article.Source().size() + article.Date().size() +
                                article.Url().size());
  });
  return text;
}

// The heap the bar keeps after the range load in the date and source view: the store, the
// tree's content, and what the bar keeps beside them. The
// store's and the tree's shares are told apart by filling a second store from the same local
// copies and building the same content on it.
marvik::bench::Row MemoryRow() {
  Scale& scale = Shared();
  marvik::bench::Row row;
  row.figure = "memory: store + tree by date and source, " + Grouped(g_size.Total()) + " articles";
  row.target = "<= " + marvik::bench::FormatRatio(kMemoryTarget);
  row.ours = "not measured";
  if (!scale.ready || !scale.HasRange()) return row;
  const double total = HeapInUse() - scale.heapBefore;
  const double text = TextBytes(*scale.store);
  {
    const double before = HeapInUse();
    CIndexStore store;
    CArchiveLoader loader(&store, scale.settings.get());
    for (const SiteMonth& month : scale.months) {
      store.AnalyseFile(CIndexStore::LocalCopyPath(scale.site.TopUrl() +
                                                   marvik::site::CSiteGenerator::ArchiveFileName(month)));
    }
    store.ShrinkToFit();  // as the bar's store is after its range load
    const double storeHeap = HeapInUse() - before;
    CIndexTreeBuilder builder(scale.settings->GetDateFormat());
    builder.Build(CIndexTreeBuilder::VIEW_BY_DATE_SOURCE, loader);
    const double treeHeap = HeapInUse() - before - storeHeap;
    const double n = scale.store->GetCount();
    std::printf("memory: %.1f MB for %.1f MB of text (%.0f articles): per article %.1f bytes of text, store %.1f, "
                "tree %.1f, the rest of the bar %.1f (of which %.1f MB the bar took with its first load)\n",
                total / 1e6, text / 1e6, n, text / n, storeHeap / n, treeHeap / n,
                (total - storeHeap - treeHeap) / n, scale.heapOfBar / 1e6);
  }
  row.ours = marvik::bench::FormatBytes(total);
  row.against = marvik::bench::FormatBytes(text) + " text";
  row.ratio = marvik::bench::FormatRatio(total / text);
  row.holds = total / text <= kMemoryTarget;
  return row;
}

// A view change in each view, as the view menu makes it; the worst stall. The tree of the
// date and source view is shown again at the end.
double RebuildStall() {
  Scale& scale = Shared();
  if (!scale.ready || !scale.HasRange()) return -1;
  int rebuilt = 0;
  const QMetaObject::Connection counting =
      QObject::connect(scale.bar.get(), &CIndexTreeBar::treeRebuilt, scale.bar.get(), [&rebuilt] { ++rebuilt; });
  double worst = 0;
  for (const int mode : {CIndexTreeBuilder::VIEW_BY_DATE, CIndexTreeBuilder::VIEW_BY_SOURCE,
                         CIndexTreeBuilder::VIEW_BY_DATE_SOURCE}) {
    const int before = rebuilt;
    QTimer::singleShot(5, scale.bar.get(), [&scale, mode] { scale.bar->ChangeView(mode); });
    const double gap = LongestGapUntil([&] { return rebuilt > before && !scale.bar->IsLoading(); }, kDeadlineMs);
    std::printf("view change to view %d: longest gap %.1f ms (%d rows at the top)\n", mode, gap,
                scale.bar->GetTreeCtrl()->model()->rowCount());
    if (gap < 0) return -1;
    worst = std::max(worst, gap);
  }
  QObject::disconnect(counting);
  return worst;
}

void BM_BareTreeWidget(benchmark::State& state) {
  Scale& scale = Shared();
  std::vector<QString> titles;
  titles.reserve(static_cast<size_t>(scale.store->GetCount()));
  scale.store->ForEachArticle(0, [&](int, const CArticle& article) { titles.push_back(res::FromCp932(article.Title())); });
  QTreeWidget tree;
  for (auto _ : state) {
    tree.setUpdatesEnabled(false);
    tree.clear();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(titles.size()));
    for (const QString& title : titles) {
      auto* item = new QTreeWidgetItem;
      item->setText(0, title);
      items.append(item);
    }
    tree.addTopLevelItems(items);
    tree.setUpdatesEnabled(true);
  }
  state.counters["items"] = static_cast<double>(titles.size());
}

void BM_RebuildTree(benchmark::State& state) {
  Scale& scale = Shared();
  const int mode = static_cast<int>(state.range(0));
  for (auto _ : state) ChangeViewAndWait(*scale.bar, mode, kDeadlineMs);
  state.counters["groups"] = scale.bar->GetTreeCtrl()->model()->rowCount();
  ChangeViewAndWait(*scale.bar, CIndexTreeBuilder::VIEW_BY_DATE_SOURCE, kDeadlineMs);
}

// Each the best of three single runs: the machine may be busy with other work for one of them.
double Best(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }
BENCHMARK(BM_BareTreeWidget)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("best", Best)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RebuildTree)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ComputeStatistics("best", Best)
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  // The floor's runs and the rebuilds' take turns, so that other work on the machine weighs on
  // both alike (a flag given on the command line still wins).
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> rest = {argv[0], interleave};
  for (int i = 1; i < argc; ++i) {
    const bool months = std::strcmp(argv[i], "--months") == 0;
    const bool articles = std::strcmp(argv[i], "--articles") == 0;
    if ((months || articles) && i + 1 < argc) {
      (months ? g_size.months : g_size.articles) = std::max(1, std::atoi(argv[++i]));
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(restCount, rest.data());
  CCountingNotifier notifier;
  marvik::SetNotifier(&notifier);
  benchmark::Initialize(&restCount, rest.data());
  const int cores = UsableCores();
  std::printf("%d cores\n", cores);
  g_scale = std::make_unique<Scale>();

  const std::string range = std::to_string(g_size.months) + "-month range load";
  const double rangeStall = RangeLoadStall();
  // The memory figure before anything else has left its own allocations behind.
  const marvik::bench::Row memory = MemoryRow();
  const double rebuildStall = RebuildStall();
  marvik::bench::CRecordingReporter reporter;
  if (Shared().HasRange()) benchmark::RunSpecifiedBenchmarks(&reporter);

  const std::string articles = Grouped(g_size.Total()) + " articles";
  using marvik::bench::Ratio;
  std::vector<marvik::bench::Row> rows;
  for (const Ratio& ratio : {
           Ratio{"tree rebuild by date vs bare QTreeWidget, " + articles, "BM_RebuildTree/0/iterations:1/repeats:3_best",
                 "BM_BareTreeWidget/iterations:1/repeats:3_best", kRebuildTarget},
           Ratio{"tree rebuild by source vs bare QTreeWidget, " + articles, "BM_RebuildTree/1/iterations:1/repeats:3_best",
                 "BM_BareTreeWidget/iterations:1/repeats:3_best", kRebuildTarget},
           Ratio{"tree rebuild by date and source vs bare QTreeWidget, " + articles, "BM_RebuildTree/2/iterations:1/repeats:3_best",
                 "BM_BareTreeWidget/iterations:1/repeats:3_best", kRebuildTarget},
       }) {
    rows.push_back(marvik::bench::RatioRow(reporter.Times(), ratio));
  }
  rows.push_back(marvik::bench::LimitMsRow("UI stall, " + range + " of " + articles + ", " + std::to_string(cores) +
                                               " cores (worst of 2)",
                                           rangeStall, kStallTargetMs));
  rows.push_back(
      marvik::bench::LimitMsRow("UI stall, view change over " + articles + " (worst of 3 views)", rebuildStall,
                                kStallTargetMs));
  rows.push_back(memory);
  bool holds = marvik::bench::ReportRows(rows);
  if (notifier.Messages() != 0) {
    std::fprintf(stderr, "scale_bench: %d messages, a month failed\n", notifier.Messages());
    holds = false;
  }
  benchmark::Shutdown();
  g_scale.reset();
  marvik::SetNotifier(nullptr);
  return holds ? 0 : 1;
}
