#pragma once

#include <string>
#include <vector>

namespace marvik::bench {

// One figure measured on both programs in the same run, one value per start.
struct FigureRow {
  std::string figure;        // what was measured, with its unit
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

}  // namespace marvik::bench
