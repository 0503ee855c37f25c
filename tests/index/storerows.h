#pragma once

#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"

#include <string>
#include <vector>

namespace marvik::test {

// Every article of `store` as one line, in store order: date key, time, source, stored title
// (with its "0"s) and URL, joined by tabs. Two stores are the same when their rows are.
inline std::vector<std::string> StoreRows(CIndexStore& store) {
  std::vector<std::string> rows;
  store.ForEachArticle(0, [&](int, const CArticle& article) {
    rows.push_back(std::string(article.Date()) + '\t' + std::to_string(article.GetTime()) + '\t' +
                   std::string(article.Source()) + '\t' + std::string(article.Title()) + '\t' +
                   std::string(article.Url()));
  });
  return rows;
}

// "" when `actual` and `expected` are the same rows; otherwise where they first differ, short
// enough for a failure message.
inline std::string RowsDifference(const std::vector<std::string>& actual, const std::vector<std::string>& expected) {
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] != expected[i]) return "row " + std::to_string(i) + ": " + actual[i] + " instead of " + expected[i];
  }
  if (actual.size() != expected.size()) {
    return std::to_string(actual.size()) + " rows instead of " + std::to_string(expected.size());
  }
  return "";
}

}  // namespace marvik::test
