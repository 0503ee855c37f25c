/*
 * Reduces the values of two programs to medians and holds their ratio against a target, once as a
 * printed table and once as tab-separated rows. PrintStartupTable and FormatSharedRows share
 * Median and the same test for a figure that was not measured: an empty side, or a peer median
 * that cannot be divided by. AppendSharedRows writes out what FormatSharedRows builds.
 */
#include "bench/startup/startuptable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace marvik::bench {

namespace {

// Needs at least one value, since the smallest and largest are dereferenced; the caller skips rows
// with an empty side.
void PrintSpread(const char* who, const std::vector<double>& values) {
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  std::printf("  %-5s %10.1f .. %-10.1f (", who, *low, *high);
  for (size_t i = 0; i < values.size(); ++i) std::printf("%s%.1f", i == 0 ? "" : " ", values[i]);
  std::printf(")\n");
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

// Sorts its own copy, so the row keeps the order of the starts that PrintSpread shows. An even
// count averages the middle two: 4, 1, 3, 2 gives 2.5.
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
    const std::string figure = row.figure + " (" + row.unit + ")";
    const double ours = Median(row.ours);
    const double peer = Median(row.peer);
    if (row.ours.empty() || row.peer.empty() || peer <= 0) {
      std::printf("%-44s %12s %12s %8s %8.2f  %s\n", figure.c_str(), "-", "-", "-", row.target, "not run");
      allHold = false;
      continue;
    }
    const double ratio = ours / peer;
    // Compares the unrounded ratio: 1.304 against 1.30 prints as 1.30 and still says NO.
    const bool holds = ratio <= row.target;
    allHold = allHold && holds;
    std::printf("%-44s %12.1f %12.1f %8.2f %8.2f  %s\n", figure.c_str(), ours, peer, ratio, row.target,
                holds ? "yes" : "NO");
  }
  bool bHeading = false;
  for (const FigureRow& row : rows) {
    if (row.ours.empty() || row.peer.empty()) continue;
    if (!bHeading) std::printf("\nspread (smallest .. largest, then every start in order)\n");
    bHeading = true;
    std::printf("%s (%s)\n", row.figure.c_str(), row.unit.c_str());
    PrintSpread("ours", row.ours);
    PrintSpread("peer", row.peer);
  }
  return allHold;
}

std::string FormatSharedRows(const std::vector<FigureRow>& rows) {
  std::string text;
  for (const FigureRow& row : rows) {
    const double ours = Median(row.ours);
    const double peer = Median(row.peer);
    const bool measured = !row.ours.empty() && !row.peer.empty() && peer > 0;
    const double ratio = measured ? ours / peer : 0;
    text += row.figure + '\t';
    text += measured ? Fixed(ours, 1) + ' ' + row.unit : "-";
    text += '\t';
    text += measured ? Fixed(peer, 1) + ' ' + row.unit : "-";
    text += '\t';
    text += measured ? Fixed(ratio, 2) + 'x' : "-";
    text += "\t<= " + Fixed(row.target, 2) + "x\t";
    // An unmeasured figure has ratio 0, which would pass the target, so `measured` is tested too.
    text += measured && ratio <= row.target ? "yes" : "no";
    text += '\n';
  }
  return text;
}

bool AppendSharedRows(const std::vector<FigureRow>& rows) {
  const char* path = std::getenv("MARVIK_BENCH_ROWS");
  // Unset or empty means no rows are wanted, which counts as success.
  if (path == nullptr || *path == '\0') return true;
  std::ofstream file(path, std::ios::app | std::ios::binary);
  file << FormatSharedRows(rows);
  // Flushing first brings out a write error; a failed open also ends up false here.
  return static_cast<bool>(file.flush());
}

}  // namespace marvik::bench
