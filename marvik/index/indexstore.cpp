/*
 * Fetches pages into local copies, has them parsed and appends the articles to one mutex-guarded
 * list indexed by title. Downloading and reading run without the lock; their result is a PageLoad,
 * which AddPage turns into messages, articles and saved-copy records. Methods holding the mutex
 * call no other method that takes it, since it is not recursive and the thread would block itself.
 */
#include "marvik/index/indexstore.h"

#include "marvik/index/article.h"
#include "marvik/index/netdownloader.h"
#include "marvik/index/pagereader.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

constexpr const char* kDownloadFailed = "トップページのダウンロードに失敗しました。";
constexpr const char* kAnalysisFailed = "解析に失敗しました。";

}  // namespace

CIndexStore::CIndexStore() = default;

CIndexStore::~CIndexStore() = default;

std::string CIndexStore::LocalCopyPath(const std::string& url) {
  return marvik::DataDirectory() + UrlPathFileName(url, ".zel");
}

int CIndexStore::Load(const std::string& url, int mode) {
  Refresh(mode, LocalCopyPath(url), url);
  return 0;
}

// A mode other than kAnalyseOnly and kDownloadOnly acts as kDownloadAndAnalyse. Under
// kDownloadOnly, results other than kFailed and kSaveFailed end silently.
void CIndexStore::Refresh(int mode, const std::string& path, const std::string& url) {
  if (mode == kAnalyseOnly) {
    if (AnalyseFile(path) != 0) ShowMessage(kAnalysisFailed);
    return;
  }
  CNetDownloader downloader;
  const FileDownloadResult result = downloader.RevalidateIntoFile(url, path);
  if (mode != kDownloadOnly) {
    AnalyseDownload(result, path, url, downloader.GetSaveError());
  } else if (result == FileDownloadResult::kFailed) {
    ReportDownloadFailed();
  } else if (result == FileDownloadResult::kSaveFailed) {
    // This page has no articles, so AddAll returns at once and only the save failure is shown.
    PageLoad page;
    page.messages.push_back(PageLoad::Message::kSaveFailed);
    page.saveFailure = CPageReader::SaveFailureText(path, downloader.GetSaveError());
    AddPage(std::move(page));
  }
}

bool CIndexStore::LoadUnlessCancelled(const std::string& url, const std::atomic<bool>& cancel) {
  const std::string path = LocalCopyPath(url);
  CNetDownloader downloader;
  downloader.SetCancelFlag(&cancel);
  const FileDownloadResult result = downloader.RevalidateIntoFile(url, path);
  // The flag alone is not enough: it can be raised after the download has finished, and then the
  // page is added as usual and the result is false.
  const bool cancelled = result == FileDownloadResult::kFailed && cancel.load();
  PageLoad page = ReadDownload(result, path, url, downloader.GetSaveError());
  // The user ended the download: that is no failure to tell them of.
  if (cancelled) std::erase(page.messages, PageLoad::Message::kDownloadFailed);
  AddPage(std::move(page));
  return cancelled;
}

void CIndexStore::AnalyseDownload(FileDownloadResult result, const std::string& path, const std::string& url,
                                  const std::string& saveError) {
  AddPage(ReadDownload(result, path, url, saveError));
}

CIndexStore::PageLoad CIndexStore::ReadDownload(FileDownloadResult result, const std::string& path,
                                                const std::string& url, const std::string& saveError) {
  return CPageReader::ReadDownload(result, path, url, saveError);
}

// A message box waiting for the user delays this page's articles but not other threads, as no lock
// is held yet. Articles and saved copy go in under separate locks, so a reader may see the
// articles before the copy is listed.
void CIndexStore::AddPage(PageLoad page) {
  for (const PageLoad::Message message : page.messages) {
    if (message == PageLoad::Message::kDownloadFailed) {
      ReportDownloadFailed();
    } else if (message == PageLoad::Message::kSaveFailed) {
      ShowMessage(page.saveFailure.c_str());
    } else {
      ShowMessage(kAnalysisFailed);
    }
  }
  AddAll(std::move(page.articles), std::move(page.titleHashes));
  if (page.savedCopy) {
    std::lock_guard lock(m_mutex);
    m_savedCopies.push_back(std::move(*page.savedCopy));
  }
}

std::vector<CSavedCopy> CIndexStore::SavedCopies() {
  std::lock_guard lock(m_mutex);
  return m_savedCopies;
}

void CIndexStore::ReportDownloadFailed() {
  // While the program closes, downloads are aborted on purpose; nobody is left to tell.
  if (!CNetDownloader::IsShutDown()) ShowMessage(kDownloadFailed);
}

void CIndexStore::ShowMessage(const char* text) {
  {
    std::lock_guard lock(m_mutex);
    if (m_bQuiet) {
      m_quietMessages.emplace_back(text);
      return;
    }
  }
  marvik::Notifier().ShowMessage(text);  // without the lock: it waits for the user
}

void CIndexStore::SetQuiet(bool quiet) {
  std::lock_guard lock(m_mutex);
  m_bQuiet = quiet;
}

std::vector<std::string> CIndexStore::TakeQuietMessages() {
  std::lock_guard lock(m_mutex);
  return std::exchange(m_quietMessages, {});
}

int CIndexStore::AnalyseFile(const std::string& path) {
  std::vector<CArticle> found;
  std::vector<std::uint32_t> hashes;
  if (!CPageReader::ReadArticles(path, found, hashes)) return -1;
  AddAll(std::move(found), std::move(hashes));
  return 0;
}

// hashes[i] must belong to found[i]. Only the counts are compared: a list of another length is
// recomputed whole, one of equal length is used as it is.
void CIndexStore::AddAll(std::vector<CArticle> found, std::vector<std::uint32_t> hashes) {
  if (found.empty()) return;
  // The titles are hashed before the lock is taken.
  if (hashes.size() != found.size()) {
    hashes.resize(found.size());
    for (size_t i = 0; i < found.size(); ++i) hashes[i] = CArticleIndex::HashOf(found[i].Title());
  }
  std::lock_guard lock(m_mutex);
  m_articles.Reserve(found.size());
  // The slot of an article a few places ahead is fetched while the current one is placed: the
  // index of a large store does not fit in the cache, and each article would wait for its slot.
  constexpr size_t kAhead = 8;
  for (size_t i = 0; i < found.size(); ++i) {
    // With 20 articles, placing article 0 prefetches for article 8 and placing article 11 for
    // article 19; the last eight placements prefetch nothing.
    if (i + kAhead < found.size()) m_articles.Prefetch(hashes[i + kAhead]);
    m_articles.Add(std::move(found[i]), hashes[i]);
  }
}

void CIndexStore::AddArticle(const std::string& date, const std::string& source, const std::string& title,
                             const std::string& url) {
  CArticle article;
  article.SetTexts(date, source, title, url);
  std::lock_guard lock(m_mutex);
  // The last article is read under the same lock as the append, so no other thread can add or
  // clear one in between.
  article.SetTimeAfter(m_articles.empty() ? nullptr : &m_articles.back());
  m_articles.Reserve(1);
  // Hashed in its own statement, so that the title is read before the article can be moved from.
  const std::uint32_t hash = CArticleIndex::HashOf(article.Title());
  m_articles.Add(std::move(article), hash);
}

int CIndexStore::FindIndex(const std::string& title) {
  std::lock_guard lock(m_mutex);
  return m_articles.Find(title, CArticleIndex::HashOf(title));
}

std::string CIndexStore::FindUrl(const std::string& title) {
  std::lock_guard lock(m_mutex);
  std::string url;
  const int index = m_articles.Find(title, CArticleIndex::HashOf(title));
  // Search and read share one lock; calling FindIndex and then GetArticle would let a Clear
  // between them make the index stale.
  if (index >= 0) m_articles[static_cast<size_t>(index)].GetUrl(url);
  return url;
}

std::optional<CArticle> CIndexStore::GetArticle(int index) {
  std::lock_guard lock(m_mutex);
  if (m_articles.empty()) return std::nullopt;
  if (index < 0) index = 0;
  if (static_cast<size_t>(index) >= m_articles.size()) return std::nullopt;
  return m_articles[static_cast<size_t>(index)];
}

int CIndexStore::ForEachArticle(int first, const std::function<void(int index, const CArticle& article)>& visit) {
  size_t i = static_cast<size_t>(std::max(first, 0));
  for (;;) {
    // The lock is taken anew on each pass, and the size read again. For 10000 articles from 0, the
    // passes visit 0 to 4095, 4096 to 8191 and 8192 to 9999, and a fourth returns 10000. A `first`
    // past the end is returned unchanged.
    std::lock_guard lock(m_mutex);
    const size_t end = std::min(m_articles.size(), i + kVisitBatch);
    if (i >= end) return static_cast<int>(i);
    for (; i < end; ++i) visit(static_cast<int>(i), m_articles[i]);
  }
}

int CIndexStore::GetCount() {
  std::lock_guard lock(m_mutex);
  return m_articles.Count();
}

void CIndexStore::ShrinkToFit() {
  std::lock_guard lock(m_mutex);
  m_articles.ShrinkToFit();
}

void CIndexStore::Clear() {
  // Both lists are emptied under one lock. Quiet mode and the messages kept for it are left alone.
  std::lock_guard lock(m_mutex);
  m_articles.Clear();
  m_savedCopies.clear();
}
