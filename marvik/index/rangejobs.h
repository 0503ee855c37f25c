#pragma once

#include "marvik/index/enginelibrary.h"
#include "marvik/index/indexstore.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CNetDownloader;

// The pages of a range, each revalidated into its local copy and read into its own list of
// articles by a few worker threads, which take the pages in list order; the owner takes the
// results in list order and adds them to the store. Reading apart and adding in order makes
// the store exactly what one page after another would make, while the downloads and the
// analyses of several pages overlap. At most `jobs` pages are downloaded at once (a page's
// download ends with its answer in memory: its copy is written after it, outside that bound),
// and there are more workers than that (one more per core), so that writing and reading a page
// that has arrived never hold up the next download and the cores stay busy while downloads wait
// for the network or the disk; at most one page fewer than there are cores is read at once. Every
// worker has been joined when the object is destroyed.
class CRangeJobs final {
 public:
  // Starts `jobs` (at least one) workers and one more per core the process may run on, at most
  // one per page. Where no thread can be started, Take() does each page's work on the calling
  // thread.
  CRangeJobs(const std::vector<std::string>& urls, int jobs);
  ~CRangeJobs();
  CRangeJobs(const CRangeJobs&) = delete;
  CRangeJobs& operator=(const CRangeJobs&) = delete;

  // Waits until page `i` has been read and gives it; none when the jobs were cancelled before
  // it was read. Pages must be taken in list order, once each, by one thread.
  std::optional<CIndexStore::PageLoad> Take(size_t i);
  // From any thread: aborts the running downloads (their pages come to nothing, and their
  // local copies stay as they were) and starts no further page. Pages already read stay.
  void Cancel();

 private:
  struct Page {
    std::string url;
    std::string path;
    bool bFinished = false;  // this and load are guarded by m_mutex
    std::optional<CIndexStore::PageLoad> load;
  };

  void Work();
  // Downloads page `i`, then reads it; `slotTaken` says whether the caller counted it among
  // the downloads under way, which it leaves when its download ends.
  void Run(size_t i, bool slotTaken);
  // Waits until fewer pages than m_nAnalysisSlots are being read and counts one more; false
  // (nothing counted) once the jobs are cancelled.
  bool TakeAnalysisSlot();

  // Held for the length of the range, so that the analysis of each month, which loads the
  // engine for itself, finds it loaded: no month loads and unloads the library again, and the
  // workers never run the dynamic loader's load and unload paths at the same time.
  CEngineLibrary m_engine;
  std::vector<Page> m_pages;  // the list never changes size once the workers run
  std::mutex m_mutex;
  std::condition_variable m_finished;
  std::condition_variable m_slotFree;  // a download ended, or the jobs were cancelled
  size_t m_nNext = 0;  // the first page no one has taken up yet
  size_t m_nSlots = 1;  // the most downloads at once
  size_t m_nDownloading = 0;
  // The most analyses at once: one core fewer than the process may use, so that the owner's
  // adding in month order, which every page waits for, always finds a core.
  size_t m_nAnalysisSlots = 1;
  size_t m_nAnalysing = 0;
  std::condition_variable m_analysisFree;
  std::atomic<bool> m_bCancelled{false};
  std::vector<CNetDownloader*> m_running;  // the downloads under way, for Cancel()
  std::vector<std::thread> m_workers;
};
