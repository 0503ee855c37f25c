#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace marvik::bench {

// One line of the summary: a benchmark compared with another one of the same run.
struct Ratio {
  std::string figure;
  std::string ours;     // benchmark name
  std::string against;  // benchmark name of the floor or the peer
  double target;        // ours / against must not exceed this
};

// Remembers every benchmark's time per iteration while passing results to the console.
class CRecordingReporter final : public ::benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override;
  const std::map<std::string, double>& Times() const { return m_times; }

 private:
  std::map<std::string, double> m_times;  // real time per iteration, nanoseconds
};

// Prints the figure, both times, the ratio, the target and whether it holds. Returns false
// when any target is missed or a benchmark did not run.
bool PrintRatioTable(const std::map<std::string, double>& times, const std::vector<Ratio>& ratios);

}  // namespace marvik::bench
