#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace marvik::bench {

// One line of the summary that every benchmark shares. When MARVIK_BENCH_ROWS names a file, each
// row is appended to it as one tab-separated line:
//   figure, ours, floor or peer, ratio, target, holds
// with values in human units ("12.34 ms", "31.2 MB"), the ratio as "1.23x" (or "-" when there is
// no floor), the target as "<= 1.50x", ">= 3.00x" or "<= 50 ms", and holds as "yes" or "no".
struct Row {
  std::string figure;
  std::string ours;
  std::string against = "-";
  std::string ratio = "-";
  std::string target;
  bool holds = false;
};

// One figure that compares two benchmarks of the same run.
struct Ratio {
  enum Kind {
    kAtMost,       // ours / against must not exceed the target
    kSpeedUpOf,    // against / ours (how many times faster ours is) must reach the target
  };
  std::string figure;
  std::string ours;     // benchmark name
  std::string against;  // benchmark name of the floor or the peer
  double target;
  Kind kind = kAtMost;
};

// Remembers every benchmark's time per iteration while passing results to the console.
class CRecordingReporter final : public ::benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, double>& Times() const { return m_times; }

 private:
  std::map<std::string, double> m_times;  // real time per iteration, nanoseconds
};

// A duration in nanoseconds as "12.34 ms"; a byte count as "31.2 MB"; a ratio as "1.23x".
std::string FormatMs(double ns);
std::string FormatBytes(double bytes);
std::string FormatRatio(double ratio);

// The row of a ratio between two recorded benchmarks; one that did not run gives a row that
// does not hold.
Row RatioRow(const std::map<std::string, double>& times, const Ratio& ratio);
// The row of a figure with an upper limit and no floor, such as "<= 50 ms"; `ms` below 0 means
// it was not measured.
Row LimitMsRow(const std::string& figure, double ms, double limitMs);

// Prints the rows to the console and appends them to the MARVIK_BENCH_ROWS file. Returns false
// when any row does not hold.
bool ReportRows(const std::vector<Row>& rows);

// ReportRows of the ratios' rows.
bool PrintRatioTable(const std::map<std::string, double>& times, const std::vector<Ratio>& ratios);

}  // namespace marvik::bench
