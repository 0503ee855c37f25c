#include "marvik/index/rangejobs.h"

#include "marvik/index/netdownloader.h"

#include <sched.h>

#include <algorithm>
#include <system_error>

namespace {

// The cores this process may run on (a CPU affinity mask can leave fewer than the machine has).
size_t UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<size_t>(CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

CRangeJobs::CRangeJobs(const std::vector<std::string>& urls, int jobs) {
  m_pages.reserve(urls.size());
  for (const std::string& url : urls) m_pages.push_back({url, CIndexStore::LocalCopyPath(url), false, std::nullopt});
  m_nSlots = static_cast<size_t>(std::max(jobs, 1));
  const size_t cores = UsableCores();
  m_nAnalysisSlots = std::max<size_t>(1, cores - 1);
  const size_t workers = std::min(m_pages.size(), m_nSlots + cores);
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
    Run(i, false);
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
  m_slotFree.notify_all();
  m_analysisFree.notify_all();
}

bool CRangeJobs::TakeAnalysisSlot() {
  std::unique_lock lock(m_mutex);
  m_analysisFree.wait(lock, [&] { return m_bCancelled || m_nAnalysing < m_nAnalysisSlots; });
  if (m_bCancelled) return false;
  ++m_nAnalysing;
  return true;
}

void CRangeJobs::Work() {
  for (;;) {
    std::unique_lock lock(m_mutex);
    // A page is taken up only with a download slot, so the pages start in list order.
    m_slotFree.wait(lock, [&] { return m_bCancelled || m_nNext >= m_pages.size() || m_nDownloading < m_nSlots; });
    if (m_bCancelled || m_nNext >= m_pages.size()) return;
    const size_t i = m_nNext++;
    ++m_nDownloading;
    lock.unlock();
    Run(i, true);
  }
}

void CRangeJobs::Run(size_t i, bool slotTaken) {
  Page& page = m_pages[i];
  CNetDownloader downloader;
  downloader.SetCancelFlag(&m_bCancelled);
  {
    std::lock_guard lock(m_mutex);
    m_running.push_back(&downloader);
  }
  const CRevalidatedPage answer = downloader.Revalidate(page.url, page.path);
  {
    std::lock_guard lock(m_mutex);
    m_running.erase(std::find(m_running.begin(), m_running.end(), &downloader));
    if (slotTaken) --m_nDownloading;
  }
  // Every waiter looks: one takes the slot, and once the pages have run out all of them end.
  if (slotTaken) m_slotFree.notify_all();
  // The slot bounds the transfers: the next page downloads while this one's copy goes to disk.
  std::string saveError;
  const FileDownloadResult result = CNetDownloader::Keep(page.path, answer, &saveError);
  // A transfer cut short by the cancel is no failure of the page: it comes to nothing.
  std::optional<CIndexStore::PageLoad> load;
  if (TakeAnalysisSlot()) {
    load = CIndexStore::ReadDownload(result, page.path, page.url, saveError);
    {
      std::lock_guard lock(m_mutex);
      --m_nAnalysing;
    }
    m_analysisFree.notify_one();
  }
  {
    std::lock_guard lock(m_mutex);
    page.bFinished = true;
    page.load = std::move(load);
  }
  m_finished.notify_all();
}
