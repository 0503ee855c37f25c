#pragma once

#include "marvik/index/article.h"
#include "marvik/index/pageload.h"

#include <cstdint>
#include <string>
#include <vector>

enum class FileDownloadResult;

// Reads a page's local copy into articles (its lines classified by the engine), and a page's
// download into what its load adds and reports, without touching any store. Safe on any number
// of threads at once (for different pages).
class CPageReader {
 public:
  // What CIndexStore::AnalyseDownload would report and add after a download of `url` into the
  // copy at `path` ended with `result`.
  // A copy that could not be written (kSaveFailed, whose reason is `saveError`) is reported with
  // its path and reason, and the last good copy stands in for the page. An empty file is never
  // a good copy: a page that could not be had over one adds nothing and names no saved copy.
  static CPageLoad ReadDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                                const std::string& saveError = {});
  // Appends one article per URL line of the page at `path` to `found`; false when the file
  // cannot be opened or the engine is missing.
  // `hashes` gets the hash of each article's title (CArticleIndex::HashOf).
  static bool ReadArticles(const std::string& path, std::vector<CArticle>& found, std::vector<std::uint32_t>& hashes);
  // The message of a copy at `path` that could not be written for `saveError`.
  static std::string SaveFailureText(const std::string& path, const std::string& saveError);
};
