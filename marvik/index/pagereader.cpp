#include "marvik/index/pagereader.h"

#include "marvik/index/articleindex.h"
#include "marvik/index/enginelibrary.h"
#include "marvik/index/netdownloader.h"
#include "marvik/platform/textfile.h"

#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

constexpr const char* kSaveFailed = "保存済みのコピーを書き込めませんでした: ";

enum LineKind { kNone = 0, kHeading = 1, kSource = 2, kTitle = 3, kUrl = 4 };

// About the fewest bytes an article takes in an index page (its heading's share, the source,
// title and URL lines with their markup): the site's pages take some 180.
constexpr std::uintmax_t kPageBytesPerArticle = 160;

}  // namespace

std::string CPageReader::SaveFailureText(const std::string& path, const std::string& saveError) {
  return kSaveFailed + path + " (" + saveError + ")";
}

CPageLoad CPageReader::ReadDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                                    const std::string& saveError) {
  CPageLoad page;
  switch (result) {
    case FileDownloadResult::kWritten:
    case FileDownloadResult::kErrorWritten:
    case FileDownloadResult::kNotModified:
      if (!ReadArticles(path, page.articles, page.titleHashes)) {
        page.messages.push_back(CPageLoad::Message::kAnalysisFailed);
      }
      return page;
    case FileDownloadResult::kFailed:
      page.messages.push_back(CPageLoad::Message::kDownloadFailed);
      if (CNetDownloader::IsShutDown()) return page;
      break;
    case FileDownloadResult::kSaveFailed:
      page.messages.push_back(CPageLoad::Message::kSaveFailed);
      page.saveFailure = SaveFailureText(path, saveError);
      break;
    case FileDownloadResult::kErrorKept: break;
  }
  // The page could not be had: its last good local copy, if there is one, stands in for it. An
  // empty file holds no page (a 304 or an empty answer may have left one behind).
  std::error_code error;
  const auto written = std::filesystem::last_write_time(path, error);
  if (error) return page;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0) return page;
  if (!ReadArticles(path, page.articles, page.titleHashes)) {
    page.articles.clear();
    page.titleHashes.clear();
    page.messages.push_back(CPageLoad::Message::kAnalysisFailed);
    return page;
  }
  const auto seconds = std::chrono::time_point_cast<std::chrono::seconds>(std::chrono::file_clock::to_sys(written));
  page.savedCopy = CSavedCopy{url, seconds.time_since_epoch().count()};
  return page;
}

bool CPageReader::ReadArticles(const std::string& path, std::vector<CArticle>& found,
                               std::vector<std::uint32_t>& hashes) {
  marvik::CTextFileReader reader(path);
  if (!reader.IsOpen()) return false;
  CEngineLibrary engine;
  if (!engine.IsLoaded()) return false;
  // Room for the articles a page of this size usually holds, so that the list is not moved
  // again and again as it grows; a page holding more grows it as usual.
  std::error_code error;
  const std::uintmax_t bytes = std::filesystem::file_size(path, error);
  if (!error) {
    const size_t expected = static_cast<size_t>(bytes / kPageBytesPerArticle);
    found.reserve(found.size() + expected);
    hashes.reserve(hashes.size() + expected);
  }

  // The articles are made without the store's lock, straight from the lines, and added in one
  // step.
  std::string date;
  std::string source;
  std::string title;
  std::string_view text;
  // The lines go to the engine where the reader has them: none is copied.
  reader.ForEachLineInPlace([&](const char* line) {
    switch (engine.AnalyseInPlace(line, text)) {
      case kHeading: date.assign(text); break;
      case kSource: source.assign(text); break;
      case kTitle: title.assign(text); break;
      case kUrl: {
        if (text.empty()) break;
        CArticle& article = found.emplace_back();
        article.SetTexts(date, source, title, text);
        article.SetTimeAfter(found.size() > 1 ? &found[found.size() - 2] : nullptr);
        hashes.push_back(CArticleIndex::HashOf(article.Title()));
        title.clear();
        break;
      }
      default: break;
    }
  });
  return true;
}
