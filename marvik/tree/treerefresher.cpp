#include "marvik/tree/treerefresher.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebuilder.h"

CTreeRefresher::CTreeRefresher(CIndexStore* store, CAppSettings* settings, ITreeRefreshSink* sink)
    : m_pStore(store), m_pSettings(settings), m_pSink(sink), m_status(store, sink) {}

CTreeRefresher::~CTreeRefresher() { Shutdown(); }

void CTreeRefresher::Start(const std::string& url) {
  m_pLoader = std::make_unique<CArchiveLoader>(m_pStore, m_pSettings);
  m_pLoader->SetProgressHandler([this](int done, int total) {
    // Called once the load's transfers can be reached: a cancel that came before reaches them here.
    if (m_bCancelRange) m_pLoader->CancelRangeLoad();
    m_pSink->ShowProgress(done, total);
  });
  PostIndexLoad(url, false);
}

void CTreeRefresher::SetFilter(const std::string& typed) {
  ChangeOptions([&typed](CTreeBuildOptions& options) { options.filter = CTreeFilter(typed); });
}

void CTreeRefresher::SetNewestFirst(bool newestFirst) {
  ChangeOptions([newestFirst](CTreeBuildOptions& options) { options.newestFirst = newestFirst; });
}

void CTreeRefresher::SetUnreadOnly(bool unreadOnly) {
  ChangeOptions([unreadOnly](CTreeBuildOptions& options) { options.unreadOnly = unreadOnly; });
}

template <class Change>
void CTreeRefresher::ChangeOptions(const Change& change) {
  m_options.Change(change);
  PostBuild();
}

void CTreeRefresher::ChangeView(int mode) {
  m_nView = mode;
  PostBuild();
}

void CTreeRefresher::PostBuild() {
  if (!m_pLoader || m_bOptionsBuildPosted.exchange(true)) return;
  m_queue.Post([this] {
    m_bOptionsBuildPosted = false;
    RebuildFromWorker();
  });
}

void CTreeRefresher::Reload(const std::string& url) { PostIndexLoad(url, true); }

void CTreeRefresher::PostIndexLoad(const std::string& url, bool forgetRange) {
  m_queue.Post([this, url, forgetRange] {
    m_firstLoad.Wait();
    if (m_bShuttingDown) return;
    m_status.Analysing();
    ApplyTransferLimits();
    if (forgetRange) m_pLoader->LoadRange(0, 0);
    m_pStore->Clear();
    const bool cancelled = LoadTopPage(url);
    NoteArrivals(url);
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (cancelled) {
      m_status.TopCancelled();
    } else {
      m_status.Loaded(CTreeLoadStatus::DoneText(m_arrivals.FreshCount()));
    }
  });
}

void CTreeRefresher::TimedReload(const std::string& url, bool keepRange) {
  m_queue.Post([this, url, keepRange] {
    m_firstLoad.Wait();
    if (m_bShuttingDown) return;
    m_status.Analysing();
    ApplyTransferLimits();
    // The range is read here, not when posted, so that a range load queued before counts.
    marvik::CTime from = 0;
    marvik::CTime to = 0;
    if (keepRange) m_pLoader->GetRange(from, to);
    const bool months = from != 0 || to != 0;
    if (!months) m_pLoader->LoadRange(0, 0);
    m_pStore->SetQuiet(true);
    m_pStore->Clear();
    const bool topCancelled = LoadTopPage(url);
    bool cancelled = false;
    if (months && !topCancelled) cancelled = LoadMonths(from, to);
    m_pStore->SetQuiet(false);
    const std::vector<std::string> failures = m_pStore->TakeQuietMessages();
    NoteArrivals(url);
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (topCancelled) {
      m_status.TopCancelled();
    } else if (cancelled) {
      m_status.RangeCancelled(m_pLoader->LastRangeLoad());
    } else {
      m_status.Timed(failures, m_arrivals.FreshCount());
    }
  });
}

void CTreeRefresher::LoadRange(bool load, marvik::CTime from, marvik::CTime to) {
  m_queue.Post([this, load, from, to] {
    m_status.Analysing();
    bool cancelled = false;
    if (load) {
      ApplyTransferLimits();
      cancelled = LoadMonths(from, to);
      m_arrivals.NoteListed(*m_pLoader);
    }
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (cancelled) {
      m_status.RangeCancelled(m_pLoader->LastRangeLoad());
    } else {
      m_status.Loaded("");
    }
  });
}

// On the worker: the loader's range load, open to CancelRangeLoad while it runs; true when a
// cancel ended it before all its months were added.
bool CTreeRefresher::LoadMonths(marvik::CTime from, marvik::CTime to) {
  m_bCancelRange = false;  // before the load is seen running, so that no cancel is lost
  m_bRangeRunning = true;
  m_pLoader->LoadRange(from, to);
  m_pStore->ShrinkToFit();
  m_bRangeRunning = false;
  m_pSink->ShowProgress(0, 0);
  // Only a load that loaded months leaves an outcome of its own.
  const bool loadedMonths = (from != 0 || to != 0) && from <= to;
  return loadedMonths && m_bCancelRange && m_pLoader->LastRangeLoad().cancelled;
}

bool CTreeRefresher::CancelRangeLoad() {
  if (!m_bRangeRunning) return false;
  m_bCancelRange = true;
  m_pLoader->CancelRangeLoad();
  return true;
}

// On the worker: the top page's download and analysis, open to CancelLoad while it runs (the
// sink offers the cancel meanwhile); true when a cancel cut the download short.
bool CTreeRefresher::LoadTopPage(const std::string& url) {
  m_bCancelTop = false;  // before the load is seen running, so that no cancel is lost
  m_bTopRunning = true;
  m_pSink->ShowCancellable(true);
  const bool cancelled = m_pStore->LoadUnlessCancelled(url, m_bCancelTop);
  m_bTopRunning = false;
  m_pSink->ShowCancellable(false);
  return cancelled;
}

bool CTreeRefresher::CancelLoad() {
  if (CancelRangeLoad()) return true;
  if (!m_bTopRunning) return false;
  m_bCancelTop = true;  // the download sees it within one poll
  return true;
}

// The articles' new flags change with every load: the cache asks for them again.
void CTreeRefresher::NoteArrivals(const std::string& page) {
  m_arrivals.NoteLoad(page, *m_pLoader);
  m_flagCache.RecheckFresh();
}

// The builder of the next build: flags from the cache, the rest looked up. A snapshot of the
// marks is taken only when the first article the cache does not hold is looked up.
CIndexTreeBuilder CTreeRefresher::MakeBuilder() {
  CIndexTreeBuilder builder(m_pSettings->GetDateFormat());
  if (m_takeReadSnapshot) {
    builder.SetReadLookup([take = m_takeReadSnapshot, lookup = CIndexTreeBuilder::UrlLookup()](
                              const std::string& url) mutable {
      if (!lookup) lookup = take();
      return lookup(url);
    });
  } else if (m_isRead) {
    builder.SetReadLookup(m_isRead);
  }
  const bool fresh = m_arrivals.FreshCount() != 0;
  if (fresh) builder.SetNewLookup([this](const std::string& url) { return m_arrivals.IsFresh(url); });
  if (m_takeReadSnapshot || m_isRead || fresh) builder.SetFlagCache(&m_flagCache);
  return builder;
}

// The worker builds the new content while the UI thread goes on serving events, then waits
// only while the UI thread takes it; the old content comes back and is freed here.
void CTreeRefresher::RebuildFromWorker() {
  if (m_bShuttingDown) return;
  m_lateMarks.BeginBuild();
  CIndexTreeContent content;
  int mode;
  do {  // a view change during the build asks for another one in the new mode
    mode = m_nView;
    int generation = 0;
    const CTreeBuildOptions options = m_options.Take(generation);
    CIndexTreeBuilder builder = MakeBuilder();
    builder.Build(mode, *m_pLoader, options);
    builder.Content().options = generation;
    builder.Content().marksTaken = m_flagCache.MarksTakenByLastWalk();
    if (mode == m_nView) content = std::move(builder.Content());
  } while (mode != m_nView && !m_bShuttingDown);
  if (m_bShuttingDown) {
    m_lateMarks.EndBuild();
    return;
  }
  m_pSink->RunOnUiThread([this, mode, &content] {
    m_lateMarks.EndBuild();
    if (m_bShuttingDown) return;
    if (m_nView != mode) {
      PostBuild();  // the view changed after the build: rare, built again for it
      return;
    }
    m_lateMarks.ApplyTo(content);
    m_pSink->ShowContent(content);
  });
}

void CTreeRefresher::NoteMark(const std::string& url, bool read) {
  m_lateMarks.Note(m_flagCache.NoteMark(url, read), url, read);
}

// The settings' limits, read at each load so that an edited value takes effect.
void CTreeRefresher::ApplyTransferLimits() {
  CNetDownloader::SetDefaultLimits(CTransferLimits::FromSettings(*m_pSettings));
}

void CTreeRefresher::Shutdown(const std::function<void()>& whileWaiting) {
  m_bShuttingDown = true;
  m_firstLoad.Release();  // a held load then ends at once
  m_queue.Stop(whileWaiting);
}
