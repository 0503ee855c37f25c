#pragma once

#include "marvik/index/article.h"
#include "marvik/index/savedcopy.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A page's articles and what its load has to report, made apart from the store so that the
// pages of a range can be analysed on several threads and added in their order.
struct CPageLoad {
  enum class Message { kDownloadFailed, kAnalysisFailed, kSaveFailed };
  std::vector<Message> messages;                    // shown in this order
  std::string saveFailure;                          // the text of kSaveFailed
  std::vector<CArticle> articles;                   // in page order; titles not yet unique
  // The hash of each article's title, made as the page is read, so that adding the page in
  // order need not read a title that is not repeated; empty: AddPage makes them.
  std::vector<std::uint32_t> titleHashes;
  std::optional<CSavedCopy> savedCopy;              // read from its last good copy
};
