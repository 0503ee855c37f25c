// Ten years of archive months (120 months of 10,000 articles by default): a range loaded a
// second time, when every month is answered 304, against its first load, from a site that
// answers each request after 100 ms (time and bytes received); and a range load from a site
// without delay against analysing the same 120 local copies one after another on one thread.
// The cores are those the process may use: run it as `taskset -c 0-3 archive_bench` for four.
// Information lines after the table split the figures up: the second load with 32 jobs, the
// range load's downloads alone (and their transfers alone), and the one-thread analysis as
// reading the copies into lists and adding those to a store.
//
//   archive_bench [--months N] [--articles N]   (a smaller range for a quick look)
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/localtime.h"
#include "marvik/settings/appsettings.h"
#include "tests/support/indexsiteprocess.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using marvik::bench::CCountingNotifier;
using marvik::bench::UsableCores;
using Clock = std::chrono::steady_clock;
using marvik::site::CSiteGenerator;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CIndexSiteProcess;

// Each figure is the best of these runs; the figures without delay, a few hundred
// milliseconds long, get more of them, as other work on the machine moves them most.
constexpr int kSlowSiteRuns = 2;
constexpr int kFastSiteRuns = 5;

struct BenchSize {
  int months = 120;
  int articles = 10000;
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
  // Asks for every month once, so that the site, which renders each month the first time it is
  // asked for and keeps it, answers the timed loads as a server of static pages does.
  void WarmSite() const {
    for (const std::string& url : m_urls) {
      std::string body;
      CNetDownloader().DownloadToString(url, body);
    }
  }
  void SetJobs(int jobs) { m_settings.SetArchiveJobs(jobs); }

  // LoadRange into a new store; false when it did not give every month's articles. The store
  // is handed out so that its destruction, which neither side of a figure is about, is not
  // timed.
  bool Load(std::unique_ptr<CIndexStore>& store) {
    store = std::make_unique<CIndexStore>();
    CArchiveLoader loader(store.get(), &m_settings);
    loader.LoadRange(m_from, m_to);
    return store->GetCount() == m_nExpected;
  }
  // Every month downloaded into its local copy, as many at once as the range load downloads,
  // and none read: the part of the range load that its analysis cannot shorten.
  bool DownloadOnly() const {
    return EachUrlOnJobs([](const std::string& url) {
      return CNetDownloader().RevalidateIntoFile(url, CIndexStore::LocalCopyPath(url)) == FileDownloadResult::kWritten;
    });
  }
  // Only the transfers: every month's body received into memory and dropped.
  bool TransferOnly() const {
    return EachUrlOnJobs([](const std::string& url) {
      std::string body;
      return CNetDownloader().DownloadToString(url, body) == 1;
    });
  }
  // `step` for every month, Jobs() threads taking them in turn; false when a step failed.
  template <typename Step>
  bool EachUrlOnJobs(const Step& step) const {
    std::atomic<size_t> next{0};
    std::atomic<bool> ok{true};
    std::vector<std::thread> threads;
    for (int t = 0; t < Jobs(); ++t) {
      threads.emplace_back([&] {
        for (size_t i = next++; i < m_urls.size(); i = next++) {
          if (!step(m_urls[i])) ok = false;
        }
      });
    }
    for (std::thread& thread : threads) thread.join();
    return ok;
  }
  // Every month's local copy analysed into a new store, one after another on this thread.
  bool AnalyseCopies(std::unique_ptr<CIndexStore>& store) {
    store = std::make_unique<CIndexStore>();
    for (const std::string& url : m_urls) store->AnalyseFile(CIndexStore::LocalCopyPath(url));
    return store->GetCount() == m_nExpected;
  }
  // The two halves of AnalyseCopies apart: every copy read into a list of its own, and those
  // lists added to a store in month order.
  std::vector<CIndexStore::PageLoad> ReadCopies() const {
    std::vector<CIndexStore::PageLoad> pages;
    for (const std::string& url : m_urls) {
      const std::string copy = CIndexStore::LocalCopyPath(url);
      pages.push_back(CIndexStore::ReadDownload(FileDownloadResult::kNotModified, copy, url));
    }
    return pages;
  }
  bool AddAll(std::vector<CIndexStore::PageLoad> pages, std::unique_ptr<CIndexStore>& store) const {
    store = std::make_unique<CIndexStore>();
    for (CIndexStore::PageLoad& page : pages) store->AddPage(std::move(page));
    return store->GetCount() == m_nExpected;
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

// What a run measures, each figure the best of its runs.
struct Figures {
  Measure first;         // 100 ms site, no local copy
  Measure second;        // 100 ms site, every month answered 304, the default jobs
  Measure secondMany;    // the same with kManyJobs
  Measure parallel;      // site without delay, no local copy
  Measure downloads;     // the same downloads alone, no analysis
  Measure transfers;     // their transfers alone, into memory
  Measure oneThread;     // the copies analysed into a store on one thread
  Measure readCopies;    // the copies read into lists of their own, one after another
  Measure addLists;      // those lists added to a store, in month order
  int jobs = 0;
};

constexpr int kManyJobs = 32;

void KeepBest(Measure& best, const Measure& run, int index) { best = index == 0 ? run : Best(best, run); }

// The first load (no local copy) and the second (all answered 304) from a slow site, with the
// default jobs and with kManyJobs.
void MeasureRevalidation(const BenchSize& size, Figures& figures) {
  marvik::test::CScopedDataDir data;
  CIndexSiteProcess site(SiteArgs(size, 100));
  if (!site.IsRunning()) {
    g_bFailed = true;
    return;
  }
  CRange range(site, size, data.Path());
  range.WarmSite();
  for (int run = 0; run < kSlowSiteRuns; ++run) {
    RemoveLocalCopies(data.Path());
    bool ok = true;
    std::unique_ptr<CIndexStore> store;
    KeepBest(figures.first, Time([&] { ok = range.Load(store); }), run);
    Check(ok, "the first load");
    KeepBest(figures.second, Time([&] { ok = range.Load(store); }), run);
    Check(ok, "the second load");
  }
  CRange many(site, size, data.Path());
  many.SetJobs(kManyJobs);
  for (int run = 0; run < kSlowSiteRuns; ++run) {
    bool ok = true;
    std::unique_ptr<CIndexStore> store;
    KeepBest(figures.secondMany, Time([&] { ok = many.Load(store); }), run);
    Check(ok, "the second load with many jobs");
  }
}

// A range load from a site without delay (no local copy before it) and the analysis of the
// copies it left, one after another on one thread, whole and in its two halves.
void MeasureParallelAnalysis(const BenchSize& size, Figures& figures) {
  marvik::test::CScopedDataDir data;
  CIndexSiteProcess site(SiteArgs(size, 0));
  if (!site.IsRunning()) {
    g_bFailed = true;
    return;
  }
  CRange range(site, size, data.Path());
  range.WarmSite();
  figures.jobs = range.Jobs();
  for (int run = 0; run < kFastSiteRuns; ++run) {
    RemoveLocalCopies(data.Path());
    bool ok = true;
    std::unique_ptr<CIndexStore> store;
    KeepBest(figures.parallel, Time([&] { ok = range.Load(store); }), run);
    Check(ok, "the range load");
    store.reset();
    KeepBest(figures.oneThread, Time([&] { ok = range.AnalyseCopies(store); }), run);
    Check(ok, "the analysis of the copies");
    store.reset();
    std::vector<CIndexStore::PageLoad> pages;
    KeepBest(figures.readCopies, Time([&] { pages = range.ReadCopies(); }), run);
    KeepBest(figures.addLists, Time([&] { ok = range.AddAll(std::move(pages), store); }), run);
    Check(ok, "adding the copies' lists");
    store.reset();
    RemoveLocalCopies(data.Path());
    KeepBest(figures.downloads, Time([&] { ok = range.DownloadOnly(); }), run);
    Check(ok, "the downloads alone");
    KeepBest(figures.transfers, Time([&] { ok = range.TransferOnly(); }), run);
    Check(ok, "the transfers alone");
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
  Figures figures;
  MeasureRevalidation(size, figures);
  MeasureParallelAnalysis(size, figures);
  marvik::SetNotifier(nullptr);
  if (notifier.Messages() != 0) {
    std::fprintf(stderr, "archive_bench: %d messages, a month failed\n", notifier.Messages());
    g_bFailed = true;
  }

  const std::string range = std::to_string(size.months) + " months x " + std::to_string(size.articles);
  const std::string cores = std::to_string(UsableCores()) + " cores";
  const bool holds = marvik::bench::ReportRows({
      TimeRow("range again (all 304) vs first load, " + range + ", 100 ms, " + cores, figures.second, figures.first,
              10.0, true),
      BytesRow("bytes received, range again vs first load", figures.second, figures.first, 0.02),
      TimeRow("range load vs its copies on one thread, " + std::to_string(figures.jobs) + " jobs, " + cores,
              figures.parallel, figures.oneThread, 0.5, false),
  });
  // Information without a target: where the time of the rows above goes.
  std::printf("\ninformation (%s)\n", cores.c_str());
  const auto info = [](const char* what, const Measure& measure) {
    std::printf("  %-62s %10s\n", what, marvik::bench::FormatMs(measure.ns).c_str());
  };
  info("first load, 100 ms site", figures.first);
  info(("range again (all 304), " + std::to_string(figures.jobs) + " jobs").c_str(), figures.second);
  info(("range again (all 304), " + std::to_string(kManyJobs) + " jobs").c_str(), figures.secondMany);
  info("range load, site without delay", figures.parallel);
  info(("  its downloads alone, " + std::to_string(figures.jobs) + " at once, no analysis").c_str(), figures.downloads);
  info("    of that: the transfers, into memory", figures.transfers);
  info("copies analysed into a store on one thread", figures.oneThread);
  info("  of that: copies read into lists of their own, one thread", figures.readCopies);
  info("  of that: the lists added to a store in month order", figures.addLists);
  return holds && !g_bFailed ? 0 : 1;
}
