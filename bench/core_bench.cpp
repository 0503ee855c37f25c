// The core's hot paths: the classifier against a plain line split of the same bytes, and the
// analysis of a local copy: at two sizes (it must grow linearly), against reading the same file
// line by line, and in absolute time for 100,000 articles.
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "tools/index-site/sitegenerator.h"
#include "zelanalysis.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using marvik::site::CSiteGenerator;
using marvik::site::SiteOptions;

// A top page of `articles` articles, generated once per size.
const std::string& Page(int articles) {
  static std::map<int, std::string> pages;
  auto& page = pages[articles];
  if (page.empty()) {
    SiteOptions options;
    options.topArticles = articles;
    page = CSiteGenerator(options).TopPage();
  }
  return page;
}

// Calls `perLine` with each line of `bytes` (NUL-terminated copies, as the store passes them).
template <typename PerLine>
void ForEachLine(const std::string& bytes, std::string& line, PerLine perLine) {
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lf != nullptr ? lf : end;
    line.assign(p, static_cast<size_t>(stop - p));
    perLine(line);
    p = stop + 1;
  }
}

// The local copy of a page of `articles` articles, written once per size.
const std::string& PageFile(int articles) {
  static std::map<int, std::string> paths;
  auto& path = paths[articles];
  if (path.empty()) {
    const std::string dir = std::filesystem::temp_directory_path() / "marvik-bench";
    std::filesystem::create_directories(dir);
    path = dir + "/page" + std::to_string(articles) + ".zel";
    marvik::WriteTextFile(path, Page(articles));
  }
  return path;
}

void BM_SplitLines(benchmark::State& state) {
  const std::string& page = Page(static_cast<int>(state.range(0)));
  std::string line;
  size_t total = 0;
  for (auto _ : state) {
    ForEachLine(page, line, [&](const std::string& l) { total += l.size(); });
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

void BM_Classify(benchmark::State& state) {
  const std::string& page = Page(static_cast<int>(state.range(0)));
  std::string line;
  char out[1024];
  int kinds = 0;
  for (auto _ : state) {
    ForEachLine(page, line, [&](const std::string& l) { kinds += ZelAnalysis(l.c_str(), out); });
    benchmark::DoNotOptimize(kinds);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}

// Silences the store's messages; a failure shows up as a wrong article count instead.
// The floor of an analysis: reading the local copy line by line, as the store reads it.
void BM_ReadLines(benchmark::State& state) {
  const std::string& path = PageFile(static_cast<int>(state.range(0)));
  std::string line;
  size_t total = 0;
  for (auto _ : state) {
    marvik::CTextFileReader reader(path);
    while (reader.ReadLine(line)) total += line.size();
    benchmark::DoNotOptimize(total);
  }
}

void BM_AnalyseFile(benchmark::State& state) {
  const int articles = static_cast<int>(state.range(0));
  const std::string& path = PageFile(articles);

  marvik::bench::CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  CIndexStore store;
  for (auto _ : state) {
    state.PauseTiming();
    store.Clear();
    state.ResumeTiming();
    if (store.AnalyseFile(path) != 0) state.SkipWithError("analysis failed");
  }
  if (store.GetCount() != articles) state.SkipWithError("wrong article count");
  marvik::SetNotifier(nullptr);
  state.counters["articles"] = articles;
}

// The ratio rows' two sides, measured in turns: one pass of the floor, one of ours, over and
// over, each pass timed on its own. Measured apart (a median of five runs each), a busy moment of
// the shared machine fell on one side and not the other, and the ratio swung by a third between
// runs. The mean pass of each side goes to g_alternatedNs under `floorName` and `oursName`.
std::map<std::string, double> g_alternatedNs;

// `prepare` runs untimed before each pass of ours.
template <typename Floor, typename Ours, typename Prepare>
void Alternate(benchmark::State& state, const char* floorName, Floor floor, const char* oursName, Ours ours,
               Prepare prepare) {
  floor();  // both warm before the first timed pass
  prepare();
  ours();
  marvik::bench::CTurns turns(2);
  for (auto _ : state) {
    turns.Time(0, floor);
    prepare();
    turns.Time(1, ours);
  }
  g_alternatedNs[floorName] = turns.MeanNs(0);
  g_alternatedNs[oursName] = turns.MeanNs(1);
}

void BM_ClassifyAlternated(benchmark::State& state) {
  const std::string& page = Page(10000);
  std::string line;
  char out[1024];
  size_t total = 0;
  int kinds = 0;
  Alternate(
      state, "split",
      [&] {
        ForEachLine(page, line, [&](const std::string& l) { total += l.size(); });
        benchmark::DoNotOptimize(total);
      },
      "classify",
      [&] {
        ForEachLine(page, line, [&](const std::string& l) { kinds += ZelAnalysis(l.c_str(), out); });
        benchmark::DoNotOptimize(kinds);
      },
      [] {});
}

void BM_AnalyseFileAlternated(benchmark::State& state) {
  const std::string& path = PageFile(100000);
  marvik::bench::CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  std::string line;
  size_t total = 0;
  CIndexStore store;
  bool failed = false;
  Alternate(
      state, "read",
      [&] {
        marvik::CTextFileReader reader(path);
        while (reader.ReadLine(line)) total += line.size();
        benchmark::DoNotOptimize(total);
      },
      "analyse",
      [&] { failed = store.AnalyseFile(path) != 0 || failed; }, [&] { store.Clear(); });
  if (failed || store.GetCount() != 100000) state.SkipWithError("analysis failed");
  marvik::SetNotifier(nullptr);
}

// The analysis at two sizes, in turns, each into a store of its own.
void BM_AnalyseSizesAlternated(benchmark::State& state) {
  const std::string& small = PageFile(10000);
  const std::string& large = PageFile(100000);
  marvik::bench::CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  CIndexStore smallStore;
  CIndexStore largeStore;
  bool failed = false;
  Alternate(
      state, "analyse 10,000",
      [&] {
        smallStore.Clear();  // a tenth of the large store's clear, which is not timed either
        failed = smallStore.AnalyseFile(small) != 0 || failed;
      },
      "analyse 100,000", [&] { failed = largeStore.AnalyseFile(large) != 0 || failed; }, [&] { largeStore.Clear(); });
  if (failed || largeStore.GetCount() != 100000) state.SkipWithError("analysis failed");
  marvik::SetNotifier(nullptr);
}

// An analysis classifies every line and stores every article; reading the lines alone is its
// floor, and the analysis may take at most four times as long.
constexpr double kAnalyseVsReadTarget = 4.0;
// The classifier looks at each line a few times over; splitting the lines is its floor.
constexpr double kClassifyVsSplitTarget = 6.0;

// Medians of several repetitions: the machine may be shared, and one slow run must not decide.
BENCHMARK(BM_SplitLines)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Classify)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadLines)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_AnalyseFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The ratio rows: 300 turns of about 2.5 ms, 30 of about 50 ms.
BENCHMARK(BM_ClassifyAlternated)->Unit(benchmark::kMillisecond)->Iterations(300);
BENCHMARK(BM_AnalyseFileAlternated)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_AnalyseSizesAlternated)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  marvik::bench::CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  using marvik::bench::Ratio;
  std::map<std::string, double> times = reporter.Times();
  times.insert(g_alternatedNs.begin(), g_alternatedNs.end());
  constexpr const char* kAnalyse100k = "BM_AnalyseFile/100000/repeats:5_median";
  std::vector<marvik::bench::Row> rows;
  for (const Ratio& ratio : {
           Ratio{"classifier vs line split (memchr), alternated", "classify", "split", kClassifyVsSplitTarget},
           Ratio{"AnalyseFile 100,000 vs 10,000 articles, alternated", "analyse 100,000", "analyse 10,000", 12.0},
           Ratio{"AnalyseFile 100,000 articles vs reading its lines, alternated", "analyse", "read",
                 kAnalyseVsReadTarget},
       }) {
    rows.push_back(marvik::bench::RatioRow(times, ratio));
  }
  const auto analysed = times.find(kAnalyse100k);
  rows.push_back(marvik::bench::LimitMsRow("AnalyseFile 100,000 articles, local copy to store",
                                           analysed == times.end() ? -1 : analysed->second / 1e6, 500));
  const bool holds = marvik::bench::ReportRows(rows);
  benchmark::Shutdown();
  return holds ? 0 : 1;
}
