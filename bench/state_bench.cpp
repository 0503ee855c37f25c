// The read marks at the size of years of reading. First, what a start costs: the state database
// of 1,000,000 marks opened as the main window opens it and the marks of a 100,000-article page
// looked up as a rebuild of the tree looks them up, next to the analysis of that page; and the
// open with the page analysed meanwhile, as the start overlaps them, next to the analysis. Then the
// write path: how many marks a second reach the disk through the writer thread, and what one
// mark call costs the thread that makes it while the writer commits. Last, the one start that
// migrates a file of the version before the marks' hash blobs: what it costs the opening thread.
#include "bench/benchsupport.h"
#include "bench/ratiotable.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/notifier.h"
#include "marvik/platform/textfile.h"
#include "marvik/state/statedatabase.h"
#include "tests/support/tempdir.h"
#include "tools/index-site/sitegenerator.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kPageArticles = 100000;
constexpr int kMarks = 1000000;
// Marks made in the write-path figures, on top of the database's million.
constexpr int kStreamMarks = 200000;

constexpr double kOpenVsAnalyseTarget = 2.0;
// The marks are read on the writer thread while the page is analysed: together they should take
// hardly longer than the analysis alone.
constexpr double kBesideAnalysisTarget = 1.10;
constexpr double kMarksPerSecondTarget = 10000;
// A mark call never waits for the disk. As a rule it costs a look-up and an insert in memory,
// small enough for the caller to make 10,000 a second; at worst (when the marks kept beside a
// snapshot are folded in, or the table doubles) it stays within the budget of a stall of the UI
// thread.
constexpr double kMarkCallMedianTargetMs = 0.1;
constexpr double kMarkCallWorstTargetMs = 50;
// The start that migrates a file makes the marks' hash blobs on the writer thread: the thread that
// opens the file waits no longer than for a stall of the UI thread.
constexpr double kMigrationOpeningTargetMs = 50;

// The page's local copy and a database of kMarks marks, made once through the program's own
// writer: every article of the page and, for the rest, addresses of the same form that the page
// does not list (the archive months' articles, read long ago).
struct Fixture {
  marvik::test::CTempDir temp;
  std::string page;
  std::string marks;
  std::vector<std::string> pageUrls;
  std::string baseUrl;
  int firstFreeId = 0;  // ids from here on are on no page and in no database yet

  Fixture() : page(temp.File("page.zel")), marks(temp.File(CStateDatabase::kFileName)) {
    marvik::site::SiteOptions options;
    options.topArticles = kPageArticles;
    baseUrl = options.baseUrl;
    const marvik::site::CSiteGenerator generator(options);
    marvik::WriteTextFile(page, generator.TopPage());
    int lastId = 0;
    for (const auto& article : generator.TopArticles()) {
      pageUrls.push_back(article.url);
      lastId = std::max(lastId, article.id);
    }
    CStateDatabase database(marks);
    for (const std::string& url : pageUrls) database.SetRead(url, true);
    int id = lastId + 1;
    for (int n = kPageArticles; n < kMarks; ++n) database.SetRead(Url(id++), true);
    firstFreeId = id;
    database.Flush();
    if (database.ReadCount() != kMarks) std::fprintf(stderr, "the database holds %zu marks\n", database.ReadCount());
  }

  std::string Url(int id) const { return baseUrl + "articles/" + std::to_string(id) + ".html"; }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// The three sides of the start's figures, in turns (see CTurns): the page analysed alone, the
// database opened with the page's marks looked up, and the open with the page analysed meanwhile.
// Their means go to g_startNs under these names.
std::map<std::string, double> g_startNs;
constexpr const char* kAnalysis = "analysis";
constexpr const char* kOpenAndLookUp = "open and look up";
constexpr const char* kOpenBeside = "open beside the analysis";

// The database opened as at the program's start (a new connection, so SQLite's own cache is
// empty; the file in the system's page cache, as a start after earlier runs of the day meets it)
// and each article of the page looked up through a snapshot of the marks, as a rebuild does.
// Closing the database is no part of a start and is not timed.
size_t OpenAndLookUp(marvik::bench::CTurns& turns, const Fixture& fixture) {
  size_t read = 0;
  std::unique_ptr<CStateDatabase> database;
  std::shared_ptr<const CStateDatabase::CReadSnapshot> snapshot;
  std::function<bool(const std::string&)> isRead;
  turns.Time(1, [&] {
    database = std::make_unique<CStateDatabase>(fixture.marks);
    snapshot = database->ReadSnapshot();
    isRead = [snapshot](const std::string& url) { return snapshot->IsRead(url); };
    for (const std::string& url : fixture.pageUrls) read += isRead(url) ? 1 : 0;
    benchmark::DoNotOptimize(read);
  });
  isRead = nullptr;  // its copy of the snapshot goes before the database, too
  snapshot.reset();
  database.reset();
  return read;
}

// The start as the program makes it: the database opened (the constructor returns once the zoom,
// history and session are read) and the page analysed on this thread while the writer reads the
// marks, until both are done.
size_t OpenBesideAnalysis(marvik::bench::CTurns& turns, const Fixture& fixture, CIndexStore& store) {
  store.Clear();
  std::unique_ptr<CStateDatabase> database;
  turns.Time(2, [&] {
    database = std::make_unique<CStateDatabase>(fixture.marks);
    store.AnalyseFile(fixture.page);
    database->WaitForMarks();
  });
  return database->ReadCount();
}

void BM_StartInTurns(benchmark::State& state) {
  Fixture& fixture = Shared();
  CIndexStore store;
  marvik::bench::CTurns turns(3);
  for (auto _ : state) {
    store.Clear();
    turns.Time(0, [&] { store.AnalyseFile(fixture.page); });
    if (store.GetCount() != kPageArticles) state.SkipWithError("wrong article count");
    if (OpenAndLookUp(turns, fixture) != fixture.pageUrls.size()) state.SkipWithError("the page's marks are missing");
    if (OpenBesideAnalysis(turns, fixture, store) != kMarks) state.SkipWithError("the marks are missing");
  }
  g_startNs[kAnalysis] = turns.MeanNs(0);
  g_startNs[kOpenAndLookUp] = turns.MeanNs(1);
  g_startNs[kOpenBeside] = turns.MeanNs(2);
}

// Fifteen turns of about a tenth of a second.
BENCHMARK(BM_StartInTurns)->Unit(benchmark::kMillisecond)->Iterations(15);

// --- The write path ---

struct StreamFigures {
  double marksPerSecond = -1;  // from the first call until the last mark is committed
  double medianCallMs = -1;
  double worstCallMs = -1;
};

// kStreamMarks new marks made one call after another on a copy of the million-mark database,
// while the writer commits what has queued; then Flush waits until all are on disk. Each call is
// timed on its own. Halfway a snapshot is taken and held, as a rebuild of the tree holds one, so
// that the calls after it keep their marks beside the shared table. The stream stays within the room the start
// gave the table (an eighth more than it read), so no call pays for a doubling; a run that marks
// more than that pays for one. Reopening the copy afterwards checks that every mark was written.
StreamFigures MarkStream() {
  using Clock = std::chrono::steady_clock;
  Fixture& fixture = Shared();
  const std::string copy = fixture.temp.File("stream.db");
  std::filesystem::copy_file(fixture.marks, copy, std::filesystem::copy_options::overwrite_existing);
  std::vector<std::string> urls;
  urls.reserve(kStreamMarks);
  for (int n = 0; n < kStreamMarks; ++n) urls.push_back(fixture.Url(fixture.firstFreeId + n));

  std::vector<double> callMs;
  callMs.reserve(kStreamMarks);
  StreamFigures figures;
  {
    CStateDatabase database(copy);
    database.WaitForMarks();  // the stream is of a running program's marks, not of its start
    std::shared_ptr<const CStateDatabase::CReadSnapshot> rebuild;
    const Clock::time_point start = Clock::now();
    for (const std::string& url : urls) {
      if (&url == &urls[urls.size() / 2]) rebuild = database.ReadSnapshot();
      const Clock::time_point before = Clock::now();
      database.SetRead(url, true);
      callMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - before).count());
    }
    database.Flush();
    rebuild.reset();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.marksPerSecond = kStreamMarks / seconds;
  }
  if (CStateDatabase(copy).ReadCount() != static_cast<size_t>(kMarks + kStreamMarks)) return {};
  std::sort(callMs.begin(), callMs.end());
  figures.medianCallMs = callMs[callMs.size() / 2];
  figures.worstCallMs = callMs.back();
  std::printf("mark stream: %d marks, %.0f a second committed, a call's median %.4f ms, worst %.3f ms\n",
              kStreamMarks, figures.marksPerSecond, figures.medianCallMs, figures.worstCallMs);
  return figures;
}

struct MigrationFigures {
  double openingMs = -1;  // the constructor, on the thread that opens
  double marksInMs = -1;  // until the marks are in: the writer reads every address and makes the blobs
};

// The million-mark database turned back into a file of the version before the hash blobs (only
// the address rows, and none of the later tables), then opened once. The constructor must not wait
// for the blobs to be made.
MigrationFigures MigrateOnce() {
  using Clock = std::chrono::steady_clock;
  Fixture& fixture = Shared();
  const std::string copy = fixture.temp.File("migrate.db");
  std::filesystem::copy_file(fixture.marks, copy, std::filesystem::copy_options::overwrite_existing);
  sqlite3* raw = nullptr;
  const bool made = sqlite3_open(copy.c_str(), &raw) == SQLITE_OK &&
                    sqlite3_exec(raw, "DROP TABLE read_mark_bucket; DROP TABLE popup_site; PRAGMA user_version = 2",
                                 nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(raw);
  if (!made) return {};
  MigrationFigures figures;
  const Clock::time_point start = Clock::now();
  CStateDatabase database(copy);
  figures.openingMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  database.WaitForMarks();
  figures.marksInMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  if (database.ReadCount() != static_cast<size_t>(kMarks)) return {};
  std::printf("migration of 1,000,000 marks: the opening thread %.2f ms, the marks in after %.1f ms\n",
              figures.openingMs, figures.marksInMs);
  return figures;
}

marvik::bench::Row RateRow(const StreamFigures& figures) {
  marvik::bench::Row row;
  row.figure = "marks committed a second, stream of 200,000 on 1,000,000";
  row.target = ">= " + std::to_string(static_cast<int>(kMarksPerSecondTarget)) + " /s";
  if (figures.marksPerSecond < 0) {
    row.ours = "not measured";
    return row;
  }
  row.ours = std::to_string(static_cast<long long>(figures.marksPerSecond)) + " /s";
  row.holds = figures.marksPerSecond >= kMarksPerSecondTarget;
  return row;
}

// A limit row in microseconds, for a figure far below a millisecond.
marvik::bench::Row MicrosecondsRow(const std::string& figure, double ms, double limitMs) {
  marvik::bench::Row row;
  row.figure = figure;
  char text[32];
  std::snprintf(text, sizeof text, "<= %.0f us", limitMs * 1000);
  row.target = text;
  if (ms < 0) {
    row.ours = "not measured";
    return row;
  }
  std::snprintf(text, sizeof text, "%.2f us", ms * 1000);
  row.ours = text;
  row.holds = ms <= limitMs;
  return row;
}

}  // namespace

int main(int argc, char** argv) {
  marvik::bench::CQuietNotifier quiet;
  marvik::SetNotifier(&quiet);
  benchmark::Initialize(&argc, argv);
  Shared();  // the page and the database are made before anything is measured
  marvik::bench::CRecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::vector<marvik::bench::Row> rows;
  rows.push_back(marvik::bench::RatioRow(
      g_startNs, {"open 1,000,000 marks + a 100,000-article page's vs AnalyseFile, in turns", kOpenAndLookUp,
                  kAnalysis, kOpenVsAnalyseTarget}));
  rows.push_back(marvik::bench::RatioRow(
      g_startNs, {"start: marks loaded beside the page's analysis vs the analysis alone, in turns", kOpenBeside,
                  kAnalysis, kBesideAnalysisTarget}));
  const StreamFigures stream = MarkStream();
  rows.push_back(RateRow(stream));
  rows.push_back(MicrosecondsRow("a mark call while the writer commits, median", stream.medianCallMs,
                                 kMarkCallMedianTargetMs));
  rows.push_back(marvik::bench::LimitMsRow("a mark call while the writer commits, worst", stream.worstCallMs,
                                           kMarkCallWorstTargetMs));
  const MigrationFigures migration = MigrateOnce();
  rows.push_back(marvik::bench::LimitMsRow("open of 1,000,000 marks of the previous version, opening thread",
                                           migration.openingMs, kMigrationOpeningTargetMs));
  const bool holds = marvik::bench::ReportRows(rows);
  benchmark::Shutdown();
  marvik::SetNotifier(nullptr);
  return holds ? 0 : 1;
}
