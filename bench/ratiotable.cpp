/*
 * Turns measured times into table rows and one pass or fail verdict. The reporter stores
 * nanoseconds by benchmark name; rows are then built from those times, or from a time given
 * directly, and printed together. The verdict also covers writing the rows to a file when the
 * environment asks for one.
 */
#include "bench/ratiotable.h"

#include <cstdio>
#include <cstdlib>

namespace marvik::bench {

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

void CRecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Plain runs by their name; aggregates (median, mean) by "name_median" and so on.
    const bool plain = run.run_type == Run::RT_Iteration && run.iterations > 0;
    if (plain || run.run_type == Run::RT_Aggregate) {
      // Dividing by the multiplier gives seconds, so 2.5 ms becomes 0.0025 s and is stored as
      // 2.5e6 ns. A name reported again overwrites its earlier time.
      m_times[run.benchmark_name()] =
          run.GetAdjustedRealTime() / ::benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

std::string FormatMs(double ns) {
  const double ms = ns / 1e6;
  // Four significant digits from 1 ms up: 2.500, 50.00, 500.0.
  return Fixed(ms, ms < 10 ? 3 : ms < 100 ? 2 : 1) + " ms";
}

std::string FormatBytes(double bytes) { return Fixed(bytes / 1e6, 1) + " MB"; }

std::string FormatRatio(double ratio) { return Fixed(ratio, 2) + "x"; }

Row RatioRow(const std::map<std::string, double>& times, const Ratio& ratio) {
  const bool speedUp = ratio.kind == Ratio::kSpeedUpOf;
  Row row;
  row.figure = ratio.figure;
  row.target = (speedUp ? ">= " : "<= ") + FormatRatio(ratio.target);
  const auto ours = times.find(ratio.ours);
  const auto against = times.find(ratio.against);
  // A missing name or a time of zero gives no usable ratio, so holds keeps its default.
  if (ours == times.end() || against == times.end() || ours->second <= 0 || against->second <= 0) {
    row.ours = "not run";
    return row;
  }
  const double value = speedUp ? against->second / ours->second : ours->second / against->second;
  row.ours = FormatMs(ours->second);
  row.against = FormatMs(against->second);
  row.ratio = FormatRatio(value);
  // The unrounded value decides: a speed-up of 2.996 prints as 3.00x but misses a target of 3.
  row.holds = speedUp ? value >= ratio.target : value <= ratio.target;
  return row;
}

Row LimitMsRow(const std::string& figure, double ms, double limitMs) {
  Row row;
  row.figure = figure;
  row.target = "<= " + Fixed(limitMs, limitMs < 10 ? 1 : 0) + " ms";
  // Callers pass a negative time when the benchmark left no result.
  if (ms < 0) {
    row.ours = "not measured";
    return row;
  }
  row.ours = FormatMs(ms * 1e6);
  row.holds = ms <= limitMs;
  return row;
}

bool ReportRows(const std::vector<Row>& rows) {
  bool allHold = true;
  std::printf("\n%-52s %14s %14s %8s %10s  %s\n", "figure", "ours", "floor/peer", "ratio", "target", "holds");
  for (const Row& row : rows) {
    std::printf("%-52s %14s %14s %8s %10s  %s\n", row.figure.c_str(), row.ours.c_str(), row.against.c_str(),
                row.ratio.c_str(), row.target.c_str(), row.holds ? "yes" : "NO");
    allHold = allHold && row.holds;
  }
  std::fflush(stdout);

  const char* path = std::getenv("MARVIK_BENCH_ROWS");
  if (path == nullptr || *path == '\0') return allHold;
  std::FILE* file = std::fopen(path, "a");
  if (file == nullptr) {
    std::fprintf(stderr, "cannot append to %s\n", path);
    return false;
  }
  for (const Row& row : rows) {
    std::fprintf(file, "%s\t%s\t%s\t%s\t%s\t%s\n", row.figure.c_str(), row.ours.c_str(), row.against.c_str(),
                 row.ratio.c_str(), row.target.c_str(), row.holds ? "yes" : "no");
  }
  // fclose comes first so that the file is closed even when a row missed its target, and a failed
  // final flush also fails the report.
  return std::fclose(file) == 0 && allHold;
}

bool PrintRatioTable(const std::map<std::string, double>& times, const std::vector<Ratio>& ratios) {
  std::vector<Row> rows;
  for (const Ratio& ratio : ratios) rows.push_back(RatioRow(times, ratio));
  return ReportRows(rows);
}

}  // namespace marvik::bench
