// Loading two years of archive months from a site that answers each request after 100 ms:
// LoadRange, which downloads several months at once, against LoadMonth for one month after
// another. Each iteration starts from an empty store.
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/localtime.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace {

using marvik::bench::CCountingNotifier;
using marvik::site::CSiteGenerator;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;

constexpr int kMonths = 24;

// What every benchmark shares; set up in main() on the thread that runs the benchmarks.
struct BenchContext {
  CAppSettings* settings = nullptr;
  std::vector<SiteMonth> months;
  int expectedArticles = 0;
};
BenchContext g_context;

// Fails the run when the load did not give every month's articles.
void CheckLoad(benchmark::State& state, CIndexStore& store, const CCountingNotifier& notifier) {
  if (store.GetCount() != g_context.expectedArticles) state.SkipWithError("wrong article count");
  if (notifier.Messages() != 0) state.SkipWithError("a month failed to load");
}

void BM_LoadRange(benchmark::State& state) {
  CCountingNotifier notifier;
  marvik::SetNotifier(&notifier);
  const SiteMonth first = g_context.months.front();
  const SiteMonth last = g_context.months.back();
  const marvik::CTime from = marvik::MakeLocalTime(first.year, first.month, 1, 12, 0, 0);
  const marvik::CTime to = marvik::MakeLocalTime(last.year, last.month, 28, 12, 0, 0);
  for (auto _ : state) {
    CIndexStore store;
    CArchiveLoader loader(&store, g_context.settings);
    loader.LoadRange(from, to);
    CheckLoad(state, store, notifier);
  }
  marvik::SetNotifier(nullptr);
  state.counters["months"] = kMonths;
}

void BM_MonthByMonth(benchmark::State& state) {
  CCountingNotifier notifier;
  marvik::SetNotifier(&notifier);
  for (auto _ : state) {
    CIndexStore store;
    CArchiveLoader loader(&store, g_context.settings);
    for (const SiteMonth& month : g_context.months) loader.LoadMonth(month.year, month.month);
    CheckLoad(state, store, notifier);
  }
  marvik::SetNotifier(nullptr);
  state.counters["months"] = kMonths;
}

BENCHMARK(BM_LoadRange)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthByMonth)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  marvik::test::CScopedDataDir data;
  marvik::test::CIndexSiteProcess site({"--delay-ms", "100", "--months", std::to_string(kMonths)});
  if (!site.IsRunning()) {
    std::fprintf(stderr, "index-site did not start\n");
    return 1;
  }
  SiteOptions options;
  options.months = kMonths;
  const CSiteGenerator generator(options);
  CAppSettings settings(data.File("data.ini"));
  settings.SetZelURL(site.TopUrl());
  g_context.settings = &settings;
  g_context.months = generator.ArchiveMonths();
  for (const SiteMonth& month : g_context.months) {
    g_context.expectedArticles += static_cast<int>(generator.ArchiveArticles(month.year, month.month).size());
  }

  marvik::bench::CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // At most four months download at once, so the range should take about a quarter of the time.
  const bool holds = marvik::bench::PrintRatioTable(
      reporter.Times(), {
                            {"LoadRange speed-up over LoadMonth one by one, 24 months",
                             "BM_LoadRange/iterations:3/real_time", "BM_MonthByMonth/iterations:3/real_time", 3.0,
                             marvik::bench::Ratio::kSpeedUpOf},
                        });
  benchmark::Shutdown();
  return holds ? 0 : 1;
}
