#include "bench/ratiotable.h"

#include <cstdio>

namespace marvik::bench {

void CRecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Plain runs by their name; aggregates (median, mean) by "name_median" and so on.
    const bool plain = run.run_type == Run::RT_Iteration && run.iterations > 0;
    if (plain || run.run_type == Run::RT_Aggregate) {
      m_times[run.benchmark_name()] =
          run.GetAdjustedRealTime() / ::benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
    }
  }
  ConsoleReporter::ReportRuns(runs);
}

bool PrintRatioTable(const std::map<std::string, double>& times, const std::vector<Ratio>& ratios) {
  bool allHold = true;
  std::printf("\n%-44s %12s %12s %8s %8s  %s\n", "figure", "ours (ms)", "floor (ms)", "ratio", "target", "holds");
  for (const Ratio& ratio : ratios) {
    const auto ours = times.find(ratio.ours);
    const auto against = times.find(ratio.against);
    if (ours == times.end() || against == times.end() || against->second <= 0) {
      std::printf("%-44s %12s %12s %8s %8.2f  %s\n", ratio.figure.c_str(), "-", "-", "-", ratio.target, "not run");
      allHold = false;
      continue;
    }
    const double value = ours->second / against->second;
    const bool holds = value <= ratio.target;
    allHold = allHold && holds;
    std::printf("%-44s %12.3f %12.3f %8.2f %8.2f  %s\n", ratio.figure.c_str(), ours->second / 1e6,
                against->second / 1e6, value, ratio.target, holds ? "yes" : "NO");
  }
  return allHold;
}

}  // namespace marvik::bench
