#include "bench/startup/startuptable.h"

#include <algorithm>
#include <cstdio>

namespace marvik::bench {

namespace {

void PrintSpread(const char* who, const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("  %-5s %10.1f .. %-10.1f (", who, *low, *high);
  for (size_t i = 0; i < values.size(); ++i) std::printf("%s%.1f", i == 0 ? "" : " ", values[i]);
  std::printf(")\n");
}

}  // namespace

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

bool PrintStartupTable(const std::vector<FigureRow>& rows) {
  bool allHold = true;
  std::printf("\n%-44s %12s %12s %8s %8s  %s\n", "figure (median)", "ours", "peer", "ratio", "target", "holds");
  for (const FigureRow& row : rows) {
    const double ours = Median(row.ours);
    const double peer = Median(row.peer);
    if (row.ours.empty() || row.peer.empty() || peer <= 0) {
      std::printf("%-44s %12s %12s %8s %8.2f  %s\n", row.figure.c_str(), "-", "-", "-", row.target, "not run");
      allHold = false;
      continue;
    }
    const double ratio = ours / peer;
    const bool holds = ratio <= row.target;
    allHold = allHold && holds;
    std::printf("%-44s %12.1f %12.1f %8.2f %8.2f  %s\n", row.figure.c_str(), ours, peer, ratio, row.target,
                holds ? "yes" : "NO");
  }
  bool bHeading = false;
  for (const FigureRow& row : rows) {
    if (row.ours.empty() || row.peer.empty()) continue;
    if (!bHeading) std::printf("\nspread (smallest .. largest, then every start in order)\n");
    bHeading = true;
    std::printf("%s\n", row.figure.c_str());
    PrintSpread("ours", row.ours);
    PrintSpread("peer", row.peer);
  }
  return allHold;
}

}  // namespace marvik::bench
