#pragma once

#include "marvik/platform/localtime.h"

#include <string>
#include <vector>

// A page that could not be had (refused, broken off, answered with an error status) and whose
// last good local copy was analysed in its place: its URL and when that copy was written.
struct CSavedCopy {
  std::string strUrl;
  marvik::CTime time = 0;
};

// The status text that tells the tree shows saved copies (UTF-8), for example
// "保存済みのコピー (2026/12/24 10:00) を表示しています"; several copies give their number and
// the span of their dates. "" for none.
std::string SavedCopyStatusText(const std::vector<CSavedCopy>& copies);
