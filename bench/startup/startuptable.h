#pragma once

#include <string>
#include <vector>

namespace marvik::bench {

// One figure measured on both programs in the same run, one value per start.
struct FigureRow {
  std::string figure;        // what was measured, with its unit
  std::string unit;          // the unit written after each median in the shared rows: "ms", "MiB"
  std::vector<double> ours;  // marvik
  std::vector<double> peer;  // the minimal browser
  double target = 0;         // median(ours) / median(peer) must not exceed this
};

// The median of the values; 0 for none.
double Median(std::vector<double> values);

// Prints figure, both medians, the ratio, the target and whether it holds, then each figure's
// spread (smallest and largest value of either program). Returns false when a target is missed
// or a figure has no values.
bool PrintStartupTable(const std::vector<FigureRow>& rows);

// The rows as the benchmarks share them, one tab-separated line per figure:
// figure, ours, peer (each with its unit), ratio ("1.25x"), target ("<= 1.30x"), holds ("yes",
// "no"). A figure without values has "-" for ours, peer and ratio and holds "no".
std::string FormatSharedRows(const std::vector<FigureRow>& rows);

// Appends FormatSharedRows to the file named by MARVIK_BENCH_ROWS, if that is set. False when
// it is set and the file cannot be written.
bool AppendSharedRows(const std::vector<FigureRow>& rows);

}  // namespace marvik::bench
