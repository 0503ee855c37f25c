#include "marvik/index/archiveloader.h"

#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/settings/appsettings.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// "0" + the number below 10, else the number itself: the archive file names' two-digit fields.
std::string TwoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }

// Downloads a list of pages into their local copies on a few worker threads, which take the
// pages in list order, and lets the owner wait for each page in turn. Every worker has been
// joined when the object is destroyed.
class CPageDownloads final {
 public:
  CPageDownloads(const std::vector<std::string>& urls, int maxWorkers) {
    m_pages.reserve(urls.size());
    for (const std::string& url : urls) m_pages.push_back({url, CIndexStore::LocalCopyPath(url)});
    const size_t workers = std::min(m_pages.size(), static_cast<size_t>(maxWorkers));
    for (size_t i = 0; i < workers; ++i) {
      try {
        m_workers.emplace_back(&CPageDownloads::Work, this);
      } catch (const std::system_error&) {
        break;  // fewer workers, or none: WaitFor then downloads on the calling thread
      }
    }
  }
  ~CPageDownloads() {
    for (std::thread& worker : m_workers) worker.join();
  }
  CPageDownloads(const CPageDownloads&) = delete;
  CPageDownloads& operator=(const CPageDownloads&) = delete;

  const std::string& Path(size_t i) const { return m_pages[i].path; }

  // Waits until the download of page `i` has ended; how it ended. Pages must be waited for in
  // list order.
  FileDownloadResult WaitFor(size_t i) {
    if (m_workers.empty()) Download(i);
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_pages[i].bFinished; });
    return m_pages[i].result;
  }

 private:
  struct Page {
    std::string url;
    std::string path;
    bool bFinished = false;  // this and result are guarded by m_mutex
    FileDownloadResult result = FileDownloadResult::kFailed;
  };

  void Work() {
    for (;;) {
      std::unique_lock lock(m_mutex);
      if (m_nNext >= m_pages.size()) return;
      const size_t i = m_nNext++;
      lock.unlock();
      Download(i);
    }
  }

  void Download(size_t i) {
    CNetDownloader downloader;
    const FileDownloadResult result = downloader.DownloadIntoFile(m_pages[i].url, m_pages[i].path);
    {
      std::lock_guard lock(m_mutex);
      m_pages[i].bFinished = true;
      m_pages[i].result = result;
    }
    m_finished.notify_all();
  }

  std::vector<Page> m_pages;  // the list never changes size once the workers run
  std::mutex m_mutex;
  std::condition_variable m_finished;
  size_t m_nNext = 0;  // the first page no worker has taken yet
  std::vector<std::thread> m_workers;
};

}  // namespace

CArchiveLoader::CArchiveLoader(CIndexStore* store, CAppSettings* settings)
    : m_pIndexStore(store), m_pSettings(settings) {}

CArchiveLoader::~CArchiveLoader() = default;

int CArchiveLoader::GetRange(marvik::CTime& from, marvik::CTime& to) const {
  std::lock_guard lock(m_mutex);
  from = m_rangeFrom;
  to = m_rangeTo;
  return 0;
}

void CArchiveLoader::ClearStore() { m_pIndexStore->Clear(); }

std::string CArchiveLoader::GetUrl(const std::string& title) const {
  // One locked look-up: an article found first and read later may be gone after a Clear().
  return m_pIndexStore->FindUrl(title);
}

int CArchiveLoader::LoadRange(marvik::CTime from, marvik::CTime to) {
  {
    std::lock_guard lock(m_mutex);
    m_rangeFrom = from;
    m_rangeTo = to;
  }
  if (from == 0 && to == 0) return 0;
  if (from > to) return -1;

  std::vector<std::string> urls;
  const marvik::LocalDateTime first = marvik::ToLocalDateTime(from);
  const marvik::LocalDateTime last = marvik::ToLocalDateTime(to);
  for (int year = first.year, month = first.month; year < last.year || (year == last.year && month <= last.month);) {
    std::string url = ArchiveUrl(year, month);
    if (!url.empty()) urls.push_back(std::move(url));
    if (++month > 12) {
      month = 1;
      ++year;
    }
  }

  // Downloads overlap; the analysis follows month order, so the articles, their "0"-suffixed
  // titles and the messages come out as they would with one month after another.
  CPageDownloads downloads(urls, kMaxParallelDownloads);
  const int total = static_cast<int>(urls.size());
  if (m_progress) m_progress(0, total);
  for (size_t i = 0; i < urls.size(); ++i) {
    m_pIndexStore->AnalyseDownload(downloads.WaitFor(i), downloads.Path(i), urls[i]);
    if (m_progress) m_progress(static_cast<int>(i) + 1, total);
  }
  return 0;
}

std::uintptr_t CArchiveLoader::GetItem(const std::string& label) {
  std::lock_guard lock(m_mutex);
  return m_groupItems.try_emplace(label, 0).first->second;
}

int CArchiveLoader::SetItem(const std::string& label, std::uintptr_t value) {
  std::lock_guard lock(m_mutex);
  m_groupItems.insert_or_assign(label, value);
  return 0;
}

int CArchiveLoader::HasItem(const std::string& label) const {
  std::lock_guard lock(m_mutex);
  return m_groupItems.count(label) != 0 ? 0 : -1;
}

namespace {

// Whether an article at `time` is shown with the range [from, to] chosen (both 0: none chosen).
// Articles without a time are shown whatever the range.
bool InRange(marvik::CTime time, marvik::CTime from, marvik::CTime to) {
  return (from == 0 && to == 0) || time == 0 || (from < time && time < to);
}

}  // namespace

std::optional<CArticle> CArchiveLoader::GetArticle(int index) const {
  std::optional<CArticle> article = m_pIndexStore->GetArticle(index);
  if (!article) return std::nullopt;
  marvik::CTime from = 0;
  marvik::CTime to = 0;
  GetRange(from, to);
  if (!InRange(article->GetTime(), from, to)) return std::nullopt;
  return article;
}

void CArchiveLoader::ForEachArticle(const std::function<void(const CArticle& article)>& visit) const {
  marvik::CTime from = 0;
  marvik::CTime to = 0;
  GetRange(from, to);  // before the walk: the store's lock is held while it visits
  m_pIndexStore->ForEachArticle(0, [&](int, const CArticle& article) {
    if (InRange(article.GetTime(), from, to)) visit(article);
  });
}

int CArchiveLoader::GetCount() const { return m_pIndexStore->GetCount(); }

int CArchiveLoader::ClearItems() {
  std::lock_guard lock(m_mutex);
  m_groupItems.clear();
  return 0;
}

CAppSettings* CArchiveLoader::GetSettings() const { return m_pSettings; }

CIndexStore* CArchiveLoader::GetStore() const { return m_pIndexStore; }

int CArchiveLoader::LoadMonth(int year, int month) {
  const std::string url = ArchiveUrl(year, month);
  if (url.empty()) return 0;
  return m_pIndexStore->Load(url, CIndexStore::kDownloadAndAnalyse);
}

std::string CArchiveLoader::ArchiveUrl(int year, int month) const {
  // The file names carry the year as a count from 2000, so earlier years have no page; rather
  // than guess at one, nothing is requested for them.
  if (year < 2000 || month < 1 || month > 12) return {};
  return m_pSettings->GetZelURL() + "sa" + TwoDigits(year - 2000) + TwoDigits(month) + ".html";
}
