/*
 * Builds the status line from the copies' write times alone; their order in the list does not
 * matter.
 */
#include "marvik/index/savedcopy.h"

#include <algorithm>
#include <cstdio>

namespace {

// Digits only, so that the text reads the same in every locale.
std::string DateText(marvik::CTime time) {
  const marvik::LocalDateTime local = marvik::ToLocalDateTime(time);
  char text[40];
  std::snprintf(text, sizeof text, "%04d/%02d/%02d %02d:%02d", local.year, local.month, local.day, local.hour,
                local.minute);
  return text;
}

}  // namespace

std::string SavedCopyStatusText(const std::vector<CSavedCopy>& copies) {
  // The iterators below are dereferenced, which an empty list would not allow.
  if (copies.empty()) return {};
  const auto [oldest, newest] = std::minmax_element(
      copies.begin(), copies.end(), [](const CSavedCopy& a, const CSavedCopy& b) { return a.time < b.time; });
  std::string dates = DateText(oldest->time);
  const std::string last = DateText(newest->time);
  // Compared as text, to the minute: copies written at 10:00:05 and 10:00:40 show one date, not a
  // span.
  if (last != dates) dates += " から " + last;
  if (copies.size() > 1) dates = std::to_string(copies.size()) + " ページ、" + dates;
  return "保存済みのコピー (" + dates + ") を表示しています";
}
