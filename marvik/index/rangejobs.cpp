#include "marvik/index/rangejobs.h"

#include "marvik/index/netdownloader.h"

#include <algorithm>
#include <system_error>

CRangeJobs::CRangeJobs(const std::vector<std::string>& urls, int jobs) {
  m_pages.reserve(urls.size());
  for (const std::string& url : urls) m_pages.push_back({url, CIndexStore::LocalCopyPath(url), false, std::nullopt});
  const size_t workers = std::min(m_pages.size(), static_cast<size_t>(std::max(jobs, 1)));
  for (size_t i = 0; i < workers; ++i) {
    try {
      m_workers.emplace_back(&CRangeJobs::Work, this);
    } catch (const std::system_error&) {
      break;  // fewer workers, or none: Take then does the work on the calling thread
    }
  }
}

CRangeJobs::~CRangeJobs() {
  for (std::thread& worker : m_workers) worker.join();
}

std::optional<CIndexStore::PageLoad> CRangeJobs::Take(size_t i) {
  std::unique_lock lock(m_mutex);
  if (m_workers.empty() && m_nNext == i && !m_bCancelled) {
    ++m_nNext;
    lock.unlock();
    Run(i);
    lock.lock();
  }
  // A page no one has taken up when the jobs are cancelled is never read.
  m_finished.wait(lock, [&] { return m_pages[i].bFinished || (m_bCancelled && i >= m_nNext); });
  if (!m_pages[i].bFinished) return std::nullopt;
  return std::move(m_pages[i].load);
}

void CRangeJobs::Cancel() {
  {
    std::lock_guard lock(m_mutex);
    m_bCancelled = true;
    // The flag fails each of them within one poll; Abort wakes them at once.
    for (CNetDownloader* downloader : m_running) downloader->Abort();
  }
  m_finished.notify_all();
}

void CRangeJobs::Work() {
  for (;;) {
    std::unique_lock lock(m_mutex);
    if (m_bCancelled || m_nNext >= m_pages.size()) return;
    const size_t i = m_nNext++;
    lock.unlock();
    Run(i);
  }
}

void CRangeJobs::Run(size_t i) {
  Page& page = m_pages[i];
  CNetDownloader downloader;
  downloader.SetCancelFlag(&m_bCancelled);
  {
    std::lock_guard lock(m_mutex);
    m_running.push_back(&downloader);
  }
  const FileDownloadResult result = downloader.RevalidateIntoFile(page.url, page.path);
  {
    std::lock_guard lock(m_mutex);
    m_running.erase(std::find(m_running.begin(), m_running.end(), &downloader));
  }
  // A transfer cut short by the cancel is no failure of the page: it comes to nothing.
  std::optional<CIndexStore::PageLoad> load;
  if (!m_bCancelled) load = CIndexStore::ReadDownload(result, page.path, page.url);
  {
    std::lock_guard lock(m_mutex);
    page.bFinished = true;
    page.load = std::move(load);
  }
  m_finished.notify_all();
}
