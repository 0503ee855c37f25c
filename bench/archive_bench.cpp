// Ten years of archive months (120 months of 10,000 articles by default): a range loaded a
// second time, when every month is answered 304, against its first load, from a site that
// answers each request after 100 ms (time and bytes received); and a range load from a site
// without delay against analysing the same 120 local copies one after another on one thread.
//
//   archive_bench [--months N] [--articles N]   (a smaller range for a quick look)
#include "bench/ratiotable.h"
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/localtime.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using marvik::site::CSiteGenerator;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;

constexpr int kRuns = 2;  // each figure is the best of these

struct BenchSize {
  int months = 120;
  int articles = 10000;
};

// Counts the store's messages; any message means a month failed and spoils the figures.
class CCountingNotifier final : public marvik::INotifier {
 public:
  void ShowMessage(const std::string&) override { ++m_nMessages; }
  void ShowStatusText(const std::string&) override {}
  int Messages() const { return m_nMessages; }

 private:
  std::atomic<int> m_nMessages{0};
};

struct Measure {
  double ns = 0;
  double bytes = 0;
};

void RemoveLocalCopies(const std::string& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".zel") || name.ends_with(".zel.etag")) std::filesystem::remove(entry.path());
  }
}

// Runs `work` and measures its wall time and the bytes the downloaders received meanwhile.
Measure Time(const std::function<void()>& work) {
  const std::uint64_t bytes = CNetDownloader::ReceivedBytes();
  const auto start = Clock::now();
  work();
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  return {ns, static_cast<double>(CNetDownloader::ReceivedBytes() - bytes)};
}

Measure Best(const Measure& a, const Measure& b) { return a.ns <= b.ns ? a : b; }

// The cores this process may run on (taskset limits them; the site servers inherit the limit).
int UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return static_cast<int>(std::thread::hardware_concurrency());
  return CPU_COUNT(&set);
}

// Small counts in kB, where "0.0 MB" would say nothing.
std::string Bytes(double bytes) {
  if (bytes >= 1e6) return marvik::bench::FormatBytes(bytes);
  char text[32];
  std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
  return text;
}

// One range: every archive month of the site.
class CRange {
 public:
  CRange(const CIndexSiteProcess& site, const BenchSize& size, const std::string& dataDir)
      : m_settings(dataDir + "data.ini"), m_nExpected(size.months * size.articles) {
    m_settings.SetZelURL(site.TopUrl());
    SiteOptions options;
    options.months = size.months;
    options.archiveArticles = 0;  // only the months are needed here, not their articles
    options.topArticles = 0;
    const std::vector<SiteMonth> months = CSiteGenerator(options).ArchiveMonths();
    for (const SiteMonth& m : months) m_urls.push_back(site.TopUrl() + CSiteGenerator::ArchiveFileName(m));
    m_from = marvik::MakeLocalTime(months.front().year, months.front().month, 1, 0, 0, 0);
    m_to = marvik::MakeLocalTime(months.back().year, months.back().month, 28, 0, 0, 0);
  }
  int Jobs() const { return m_settings.GetArchiveJobs(); }

  // LoadRange into a new store; false when it did not give every month's articles.
  bool Load() {
    CIndexStore store;
    CArchiveLoader loader(&store, &m_settings);
    loader.LoadRange(m_from, m_to);
    return store.GetCount() == m_nExpected;
  }
  // Every month's local copy analysed into a new store, one after another on this thread.
  bool AnalyseCopies() {
    CIndexStore store;
    for (const std::string& url : m_urls) store.AnalyseFile(CIndexStore::LocalCopyPath(url));
    return store.GetCount() == m_nExpected;
  }

 private:
  CAppSettings m_settings;
  std::vector<std::string> m_urls;
  marvik::CTime m_from = 0;
  marvik::CTime m_to = 0;
  int m_nExpected;
};

std::vector<std::string> SiteArgs(const BenchSize& size, int delayMs) {
  return {"--months", std::to_string(size.months), "--archive-articles", std::to_string(size.articles),
          "--articles", "10", "--delay-ms", std::to_string(delayMs)};
}

bool g_bFailed = false;
void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "archive_bench: %s did not give every month's articles\n", what);
    g_bFailed = true;
  }
}

// The first load (no local copy) and the second (all answered 304) from a slow site.
void MeasureRevalidation(const BenchSize& size, Measure& first, Measure& second) {
  marvik::test::CScopedDataDir data;
  CIndexSiteProcess site(SiteArgs(size, 100));
  if (!site.IsRunning()) {
    g_bFailed = true;
    return;
  }
  CRange range(site, size, data.Path());
  for (int run = 0; run < kRuns; ++run) {
    RemoveLocalCopies(data.Path());
    bool ok = true;
    const Measure a = Time([&] { ok = range.Load(); });
    Check(ok, "the first load");
    const Measure b = Time([&] { ok = range.Load(); });
    Check(ok, "the second load");
    first = run == 0 ? a : Best(first, a);
    second = run == 0 ? b : Best(second, b);
  }
}

// A range load from a site without delay (no local copy before it) and the analysis of the
// copies it left, one after another on one thread.
void MeasureParallelAnalysis(const BenchSize& size, Measure& parallel, Measure& oneThread, int& jobs) {
  marvik::test::CScopedDataDir data;
  CIndexSiteProcess site(SiteArgs(size, 0));
  if (!site.IsRunning()) {
    g_bFailed = true;
    return;
  }
  CRange range(site, size, data.Path());
  jobs = range.Jobs();
  for (int run = 0; run < kRuns; ++run) {
    RemoveLocalCopies(data.Path());
    bool ok = true;
    const Measure a = Time([&] { ok = range.Load(); });
    Check(ok, "the range load");
    const Measure b = Time([&] { ok = range.AnalyseCopies(); });
    Check(ok, "the analysis of the copies");
    parallel = run == 0 ? a : Best(parallel, a);
    oneThread = run == 0 ? b : Best(oneThread, b);
  }
}

marvik::bench::Row TimeRow(const std::string& figure, const Measure& ours, const Measure& against, double target,
                           bool speedUp) {
  marvik::bench::Row row;
  row.figure = figure;
  row.ours = marvik::bench::FormatMs(ours.ns);
  row.against = marvik::bench::FormatMs(against.ns);
  const double ratio = speedUp ? against.ns / ours.ns : ours.ns / against.ns;
  row.ratio = marvik::bench::FormatRatio(ratio);
  row.target = (speedUp ? ">= " : "<= ") + marvik::bench::FormatRatio(target);
  row.holds = !g_bFailed && (speedUp ? ratio >= target : ratio <= target);
  return row;
}

marvik::bench::Row BytesRow(const std::string& figure, const Measure& ours, const Measure& against, double target) {
  marvik::bench::Row row;
  row.figure = figure;
  row.ours = Bytes(ours.bytes);
  row.against = Bytes(against.bytes);
  const double ratio = against.bytes > 0 ? ours.bytes / against.bytes : 1;
  char text[32];
  std::snprintf(text, sizeof text, "%.3f%%", ratio * 100);
  row.ratio = text;
  std::snprintf(text, sizeof text, "<= %.0f%%", target * 100);
  row.target = text;
  row.holds = !g_bFailed && ratio <= target;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  BenchSize size;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--months") == 0) size.months = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--articles") == 0) size.articles = std::max(1, std::atoi(argv[i + 1]));
  }
  CCountingNotifier notifier;
  marvik::SetNotifier(&notifier);
  Measure first, second, parallel, oneThread;
  int jobs = 0;
  MeasureRevalidation(size, first, second);
  MeasureParallelAnalysis(size, parallel, oneThread, jobs);
  marvik::SetNotifier(nullptr);
  if (notifier.Messages() != 0) {
    std::fprintf(stderr, "archive_bench: %d messages, a month failed\n", notifier.Messages());
    g_bFailed = true;
  }

  const std::string range = std::to_string(size.months) + " months x " + std::to_string(size.articles);
  const int cores = UsableCores();
  const bool holds = marvik::bench::ReportRows({
      TimeRow("range again (all 304) vs first load, " + range + ", 100 ms", second, first, 10.0, true),
      BytesRow("bytes received, range again vs first load", second, first, 0.02),
      TimeRow("range load vs its copies on one thread, " + std::to_string(jobs) + " jobs, " + std::to_string(cores) +
                  " cores",
              parallel, oneThread, 0.5, false),
  });
  return holds && !g_bFailed ? 0 : 1;
}
