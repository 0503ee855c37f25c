// marvik_startup_bench: starts marvik and a minimal one-view WebEngine browser on the same page of
// a local index site, several times each and in turn, and compares the medians: time from exec to
// the main window shown, time from exec to the start page loaded, and PSS of the whole process
// tree (the program and Chromium's helpers) once settled. Then it compares marvik restoring a
// session of 30 tabs of the site with marvik opening its one start page, the same way. Exits 0 whether or not the targets
// hold; 1 when a program failed to run; 2 for a bad command line. With MARVIK_BENCH_ROWS set,
// the medians are also appended to that file in the rows all benchmarks share.
#include "bench/startup/childprocess.h"
#include "bench/startup/startuprun.h"
#include "bench/startup/startuptable.h"
#include "marvik/platform/programpath.h"
#include "marvik/state/statedatabase.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace marvik::bench;

constexpr double kTimeTarget = 1.3;
constexpr double kMemoryTarget = 1.2;
constexpr double kRestoreTimeTarget = 1.1;
constexpr double kRestoreMemoryTarget = 1.3;
constexpr int kRestoredTabs = 30;

constexpr const char* kUsage =
    "usage: marvik_startup_bench [--runs N] [--warmup N] [--timeout SECONDS] [--settle MS]\n"
    "                            [--display] [--keep] [--ini-mib N]\n"
    "  --runs N       measured starts of each program, taken in turn (default 5)\n"
    "  --warmup N     starts of each program before those, not counted (default 1)\n"
    "  --timeout S    longest wait for the start page to load (default 30)\n"
    "  --settle MS    wait after loading before the memory is read (default 1000)\n"
    "  --display      use the X display in $DISPLAY instead of the offscreen platform\n"
    "  --keep         keep the scratch folder (profiles, traces, program output)\n"
    "  --ini-mib N    pad marvik's data.ini with N MiB of lines it does not know (default 0)\n";

struct Options {
  int runs = 5;
  int warmup = 1;
  bool bDisplay = false;
  bool bKeep = false;
  int iniMiB = 0;
  RunLimits limits;
};

// One of the two programs compared.
struct Contender {
  const char* name;  // "marvik", "peer", "restore" or "one-tab"
  std::string program;
  bool bMarvik;
  bool bOurs;            // the first of a comparison; the other is its peer
  int restoredTabs = 0;  // marvik restores a saved session of this many tabs
};

// Which value of a sample each row of a comparison takes.
using Fields = std::vector<double StartupSample::*>;

bool ParseCount(const char* text, int low, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || number < low || number > 1000000) return false;
  value = static_cast<int>(number);
  return true;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    int number = 0;
    if (option == "--display") {
      options.bDisplay = true;
    } else if (option == "--keep") {
      options.bKeep = true;
    } else if (value != nullptr && option == "--runs" && ParseCount(value, 1, options.runs)) {
      ++i;
    } else if (value != nullptr && option == "--warmup" && ParseCount(value, 0, options.warmup)) {
      ++i;
    } else if (value != nullptr && option == "--timeout" && ParseCount(value, 1, number)) {
      options.limits.loadTimeout = std::chrono::seconds(number);
      ++i;
    } else if (value != nullptr && option == "--ini-mib" && ParseCount(value, 0, options.iniMiB)) {
      ++i;
    } else if (value != nullptr && option == "--settle" && ParseCount(value, 0, number)) {
      options.limits.settle = std::chrono::milliseconds(number);
      ++i;
    } else {
      return false;
    }
  }
  return true;
}

std::string MakeScratchFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/marvik-startup-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

// The last lines a program wrote, to explain a failure.
void PrintTail(const std::string& path) {
  std::ifstream file(path);
  std::deque<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    lines.push_back(line);
    if (lines.size() > 15) lines.pop_front();
  }
  for (const std::string& line : lines) std::fprintf(stderr, "    | %s\n", line.c_str());
}

// Starts the index site on a free loopback port and learns its root URL from its first line.
bool StartIndexSite(CChildProcess& site, const std::string& program, const std::string& scratch, std::string& url) {
  LaunchPlan plan{program, {"--port", "0"}, {}, scratch + "/index-site.log", true};
  std::string error;
  if (!site.Start(plan, error)) {
    std::fprintf(stderr, "index-site: %s\n", error.c_str());
    return false;
  }
  url = site.ReadLine(std::chrono::seconds(10)).value_or(std::string());
  if (url.rfind("http://", 0) != 0 || url.back() != '/') {
    std::fprintf(stderr, "index-site gave no root URL (got \"%s\")\n", url.c_str());
    PrintTail(plan.outputPath);
    return false;
  }
  return true;
}

// data.ini as the Windows program would have it: CR LF line ends. `paddingMiB` MiB of key lines
// in a section of their own follow, as a file grown by other tools would hold them.
bool WriteDataIni(const std::filesystem::path& folder, const std::string& url, bool restore, int paddingMiB) {
  std::ofstream file(folder / "data.ini", std::ios::binary);
  file << "[Main]\r\nhome=Original_Setting\r\nHomeURL=" << url << "start.html\r\nZelURL=" << url
       << "orvantis/\r\n[Web]\r\nUserAgent=Marvik/1.0\r\n";
  if (restore) file << "[Session]\r\nRestore=enable\r\n";
  if (paddingMiB > 0) {
    file << "[Padding]\r\n";
    const std::string filler(100, 'x');
    const long long lines = static_cast<long long>(paddingMiB) * 1024 * 1024 / 120;
    for (long long n = 0; n < lines; ++n) file << "Key" << n << "=" << filler << "\r\n";
  }
  return static_cast<bool>(file.flush());
}

// A saved session of `tabs` pages of the site as the program leaves it at exit, the middle one
// (the start page) active. The histories are empty: a restored tab then loads its address.
bool WriteSession(const std::filesystem::path& folder, const std::string& url, int tabs) {
  CSavedSession session;
  session.active = tabs / 2;
  for (int i = 0; i < tabs; ++i) {
    if (i == session.active) {
      session.tabs.push_back({url + "start.html", "Orvantis demo", ""});
    } else {
      session.tabs.push_back({url + "headers?tab=" + std::to_string(i), "Request headers", ""});
    }
  }
  CStateDatabase state((folder / CStateDatabase::kFileName).string());
  state.SaveSession(std::move(session));
  return state.Problem().empty();
}

// A start in a folder of its own: home, configuration, caches, data and profile are fresh, so
// no start finds what an earlier one left.
bool PrepareStart(const Contender& contender, const std::filesystem::path& folder, const std::string& url,
                  const Options& options, LaunchPlan& plan) {
  std::error_code error;
  for (const char* sub : {"home", "config", "cache", "share", "data", "runtime"}) {
    std::filesystem::create_directories(folder / sub, error);
    if (error) return false;
  }
  // Qt accepts a runtime folder only when it is private to its owner.
  std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all, error);
  plan = LaunchPlan{contender.program, {}, {}, (folder / "output.log").string(), false};
  plan.environment = {{"HOME", (folder / "home").string()},
                      {"XDG_CONFIG_HOME", (folder / "config").string()},
                      {"XDG_CACHE_HOME", (folder / "cache").string()},
                      {"XDG_DATA_HOME", (folder / "share").string()},
                      {"XDG_RUNTIME_DIR", (folder / "runtime").string()},
                      {"MARVIK_STARTUP_TRACE", (folder / "trace").string()}};
  if (!options.bDisplay) plan.environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  if (!contender.bMarvik) {
    plan.arguments.push_back(url + "start.html");
    return true;
  }
  plan.environment.emplace_back("MARVIK_DATA_DIR", (folder / "data").string());
  if (contender.restoredTabs > 0 && !WriteSession(folder / "data", url, contender.restoredTabs)) return false;
  return WriteDataIni(folder / "data", url, contender.restoredTabs > 0, options.iniMiB);
}

// One start of one program; its sample joins `rows` when it counts.
bool RunOnce(const Contender& contender, int start, bool counted, const std::string& scratch,
             const std::string& url, const Options& options, const Fields& fields, std::vector<FigureRow>& rows) {
  const std::filesystem::path folder =
      std::filesystem::path(scratch) / (std::to_string(start) + "-" + contender.name);
  LaunchPlan plan;
  if (!PrepareStart(contender, folder, url, options, plan)) {
    std::fprintf(stderr, "%s: cannot prepare %s\n", contender.name, folder.c_str());
    return false;
  }
  std::string error;
  const std::optional<StartupSample> sample = MeasureStartup(plan, (folder / "trace").string(), options.limits, error);
  if (!sample) {
    std::fprintf(stderr, "%s (start %d): %s; its last output:\n", contender.name, start, error.c_str());
    PrintTail(plan.outputPath);
    return false;
  }
  std::printf("%-7s %-6s shown %8.1f ms   loaded %8.1f ms   PSS %7.1f MiB over %d processes\n",
              counted ? "start" : "warm-up", contender.name, sample->shownMs, sample->loadedMs, sample->pssMiB,
              sample->processes);
  std::fflush(stdout);
  if (!counted) return true;
  // The first contender of a comparison is "ours", the second its peer.
  for (size_t i = 0; i < rows.size(); ++i) (contender.bOurs ? rows[i].ours : rows[i].peer).push_back((*sample).*fields[i]);
  return true;
}

// Starts both programs in turn, the first of each pair alternating, so that both share the
// machine's drift. False at the first start that fails.
bool RunAll(const Contender (&contenders)[2], const std::string& scratch, const std::string& url,
            const Options& options, const Fields& fields, std::vector<FigureRow>& rows) {
  int start = 0;
  for (int round = 0; round < options.warmup + options.runs; ++round) {
    const bool counted = round >= options.warmup;
    for (int turn = 0; turn < 2; ++turn) {
      const Contender& contender = contenders[(round + turn) % 2];
      if (!RunOnce(contender, ++start, counted, scratch, url, options, fields, rows)) return false;
    }
  }
  return true;
}

bool FindPrograms(const std::string& folder, std::string& site, Contender (&contenders)[2]) {
  site = folder + "index-site";
  contenders[0] = {"marvik", folder + "marvik", true, true};
  contenders[1] = {"peer", folder + "minimal_browser", false, false};
  bool found = true;
  for (const std::string& program : {site, contenders[0].program, contenders[1].program}) {
    if (::access(program.c_str(), X_OK) == 0) continue;
    std::fprintf(stderr, "marvik_startup_bench: %s is missing; build it first\n", program.c_str());
    found = false;
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  if (options.bDisplay && std::getenv("DISPLAY") == nullptr) {
    std::fputs("marvik_startup_bench: --display needs DISPLAY\n", stderr);
    return 2;
  }
  std::string siteProgram;
  Contender contenders[2];
  if (!FindPrograms(marvik::ProgramDirectory(), siteProgram, contenders)) return 1;
  // Chromium's helpers may outlive their parent for a moment; they must come back to us.
  if (!BecomeSubreaper()) std::fputs("marvik_startup_bench: cannot reap orphaned helpers\n", stderr);
  const std::string scratch = MakeScratchFolder();
  if (scratch.empty()) {
    std::fputs("marvik_startup_bench: cannot make a scratch folder\n", stderr);
    return 1;
  }

  std::vector<FigureRow> rows = {{"start-up: exec to main window shown", "ms", {}, {}, kTimeTarget},
                                 {"start-up: exec to start page loaded", "ms", {}, {}, kTimeTarget},
                                 {"start-up: PSS of the process tree", "MiB", {}, {}, kMemoryTarget}};
  const Fields fields = {&StartupSample::shownMs, &StartupSample::loadedMs, &StartupSample::pssMiB};
  // A start restoring 30 tabs against a start with one, both marvik.
  const Contender restoring[2] = {{"restore", contenders[0].program, true, true, kRestoredTabs},
                                  {"one-tab", contenders[0].program, true, false, 0}};
  std::vector<FigureRow> restoreRows = {
      {"session restore of 30 tabs vs one tab: window shown", "ms", {}, {}, kRestoreTimeTarget},
      {"session restore of 30 tabs vs one tab: PSS", "MiB", {}, {}, kRestoreMemoryTarget}};
  const Fields restoreFields = {&StartupSample::shownMs, &StartupSample::pssMiB};
  bool ran = false;
  {
    CChildProcess site;
    std::string url;
    if (StartIndexSite(site, siteProgram, scratch, url)) {
      std::printf("page %sstart.html, %d start(s) of each program after %d warm-up(s), %s\n", url.c_str(),
                  options.runs, options.warmup, options.bDisplay ? "on $DISPLAY" : "offscreen");
      ran = RunAll(contenders, scratch, url, options, fields, rows);
      std::printf("\nmarvik restoring %d tabs against marvik with its one start page\n", kRestoredTabs);
      ran = RunAll(restoring, scratch, url, options, restoreFields, restoreRows) && ran;
    }
  }
  rows.insert(rows.end(), restoreRows.begin(), restoreRows.end());
  PrintStartupTable(rows);
  if (!AppendSharedRows(rows)) std::fputs("marvik_startup_bench: cannot append to $MARVIK_BENCH_ROWS\n", stderr);

  std::error_code error;
  if (options.bKeep) {
    std::printf("\nfiles kept in %s\n", scratch.c_str());
  } else {
    std::filesystem::remove_all(scratch, error);
  }
  return ran ? 0 : 1;
}
