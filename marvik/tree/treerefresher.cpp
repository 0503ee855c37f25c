#include "marvik/tree/treerefresher.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/index/netdownloader.h"
#include "marvik/index/savedcopy.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreebuilder.h"

namespace {

constexpr const char* kAnalysing = "解析中...";
constexpr const char* kTimedFailure = "自動更新: ";
constexpr const char* kCancelled = "中止しました";
constexpr const char* kDone = "Done";

}  // namespace

CTreeRefresher::CTreeRefresher(CIndexStore* store, CAppSettings* settings, ITreeRefreshSink* sink)
    : m_pStore(store), m_pSettings(settings), m_pSink(sink) {}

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

void CTreeRefresher::HoldFirstLoad(std::chrono::milliseconds limit) {
  std::lock_guard lock(m_holdMutex);
  m_bHeld = true;
  m_holdLimit = limit;
}

void CTreeRefresher::ReleaseFirstLoad() {
  {
    std::lock_guard lock(m_holdMutex);
    m_bHeld = false;
  }
  m_holdReleased.notify_all();
}

// On the worker, at the start of a load: waits while the first load is held back.
void CTreeRefresher::WaitWhileHeld() {
  std::unique_lock lock(m_holdMutex);
  m_holdReleased.wait_for(lock, m_holdLimit, [this] { return !m_bHeld; });
  m_bHeld = false;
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
  {
    std::lock_guard lock(m_optionsMutex);
    change(m_options);
    ++m_nOptions;
  }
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

CTreeBuildOptions CTreeRefresher::Options(int& generation) {
  std::lock_guard lock(m_optionsMutex);
  generation = m_nOptions;
  return m_options;
}

void CTreeRefresher::Reload(const std::string& url) { PostIndexLoad(url, true); }

void CTreeRefresher::PostIndexLoad(const std::string& url, bool forgetRange) {
  m_queue.Post([this, url, forgetRange] {
    WaitWhileHeld();
    if (m_bShuttingDown) return;
    m_pSink->ShowStatusText(kAnalysing);
    BeginLoading();
    if (forgetRange) m_pLoader->LoadRange(0, 0);
    m_pStore->Clear();
    const bool cancelled = LoadTopPage(url);
    NoteArrivals(url);
    m_bLoading = false;
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (cancelled) {
      ShowTopCancelledStatus();
    } else {
      ShowLoadedStatus(DoneText().c_str());
    }
  });
}

void CTreeRefresher::TimedReload(const std::string& url, bool keepRange) {
  m_queue.Post([this, url, keepRange] {
    WaitWhileHeld();
    if (m_bShuttingDown) return;
    m_pSink->ShowStatusText(kAnalysing);
    BeginLoading();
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
    if (months && !topCancelled) {
      m_pLoader->ClearItems();
      cancelled = LoadMonths(from, to);
    }
    m_pStore->SetQuiet(false);
    const std::vector<std::string> failures = m_pStore->TakeQuietMessages();
    NoteArrivals(url);
    m_bLoading = false;
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (topCancelled) {
      ShowTopCancelledStatus();
    } else if (cancelled) {
      ShowCancelledStatus();
    } else {
      ShowTimedStatus(failures);
    }
  });
}

void CTreeRefresher::LoadRange(bool load, marvik::CTime from, marvik::CTime to) {
  m_queue.Post([this, load, from, to] {
    m_pSink->ShowStatusText(kAnalysing);
    bool cancelled = false;
    if (load) {
      BeginLoading();
      m_pLoader->ClearItems();
      cancelled = LoadMonths(from, to);
      // The months' articles are listed now, not new: a later load that lists them again
      // does not call them new.
      m_pLoader->ForEachArticle([this](const CArticle& article) { m_listed.Add(article.Url()); });
      m_listed.Seal();
      m_bLoading = false;
    }
    RebuildFromWorker();
    if (m_bShuttingDown) return;
    if (cancelled) {
      ShowCancelledStatus();
    } else {
      ShowLoadedStatus("");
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

// "中止しました", and the saved copy standing in for the top page, if there is one.
void CTreeRefresher::ShowTopCancelledStatus() {
  std::string text = kCancelled;
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  if (!saved.empty()) text += " " + saved;
  m_pSink->ShowStatusText(text.c_str());
}

// "中止しました (done / months か月)", and the saved copies standing in, if any.
void CTreeRefresher::ShowCancelledStatus() {
  const CArchiveLoader::RangeLoadOutcome outcome = m_pLoader->LastRangeLoad();
  std::string text = std::string(kCancelled) + " (" + std::to_string(outcome.done) + " / " +
                     std::to_string(outcome.months) + " か月)";
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  if (!saved.empty()) text += " " + saved;
  m_pSink->ShowStatusText(text.c_str());
}

// After a load: `plain`, unless pages of the tree come from saved local copies because they
// could not be had; the status bar then says so, with the copies' dates.
void CTreeRefresher::ShowLoadedStatus(const char* plain) {
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  m_pSink->ShowStatusText(saved.empty() ? plain : saved.c_str());
}

void CTreeRefresher::ShowTimedStatus(const std::vector<std::string>& failures) {
  if (failures.empty()) {
    ShowLoadedStatus(DoneText().c_str());
    return;
  }
  std::string text = kTimedFailure + failures.front();
  const std::string saved = SavedCopyStatusText(m_pStore->SavedCopies());
  if (!saved.empty()) text += " " + saved;
  m_pSink->ShowStatusText(text.c_str());
}

// On the worker, at the end of a load of `page`: what it lists that the previous load of the
// same page did not is new. The first load of a page finds nothing new.
void CTreeRefresher::NoteArrivals(const std::string& page) {
  const bool samePage = page == m_listedPage;
  CUrlListing listed;
  listed.Reserve(static_cast<size_t>(m_pLoader->GetCount()));
  m_fresh.clear();
  m_pLoader->ForEachArticle([&](const CArticle& article) {
    listed.Add(article.Url());
    if (samePage && !m_listed.Contains(article.Url())) m_fresh.emplace(article.Url());
  });
  listed.Seal();
  m_listed = std::move(listed);
  m_listedPage = page;
  m_flagCache.RecheckFresh();
}

// "Done", or how many articles the load brought that the one before had not.
std::string CTreeRefresher::DoneText() const {
  return m_fresh.empty() ? kDone : "新着 " + std::to_string(m_fresh.size()) + " 件";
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
  if (!m_fresh.empty()) builder.SetNewLookup([this](const std::string& url) { return m_fresh.count(url) != 0; });
  if (m_takeReadSnapshot || m_isRead || !m_fresh.empty()) builder.SetFlagCache(&m_flagCache);
  return builder;
}

// The worker builds the new content while the UI thread goes on serving events, then waits
// only while the UI thread takes it; the old content comes back and is freed here.
void CTreeRefresher::RebuildFromWorker() {
  if (m_bShuttingDown) return;
  {
    // Waits for a rebuild the UI thread may have started; later ones only record their mode.
    std::lock_guard lock(m_buildMutex);
    m_bBuilding = true;
  }
  CIndexTreeContent content;
  int mode;
  do {  // a view change during the build asks for another one in the new mode
    mode = m_nView;
    int generation = 0;
    const CTreeBuildOptions options = Options(generation);
    CIndexTreeBuilder builder = MakeBuilder();
    builder.Build(mode, *m_pLoader, options);
    builder.Content().options = generation;
    builder.Content().marksTaken = m_flagCache.MarksTakenByLastWalk();
    if (mode != m_nView) continue;
    builder.StoreGroups(*m_pLoader);
    content = std::move(builder.Content());
  } while (mode != m_nView && !m_bShuttingDown);
  if (m_bShuttingDown) {
    m_bBuilding = false;
    return;
  }
  m_pSink->RunOnUiThread([this, mode, &content] {
    m_bBuilding = false;
    if (m_bShuttingDown) return;
    if (m_nView != mode) {
      PostBuild();  // the view changed after the build: rare, built again for it
      return;
    }
    TakeLateMarks(content);
    m_pSink->ShowContent(content);
  });
}

void CTreeRefresher::NoteMark(const std::string& url, bool read) {
  const std::uint64_t number = m_flagCache.NoteMark(url, read);
  if (!m_bBuilding) return;
  std::lock_guard lock(m_lateMarksMutex);
  m_lateMarks.push_back({number, url, read});
}

// The worker's build holds the marks as they were when it began: a change made after that
// (while it built, or while its content waited for the UI thread) is applied to the content's
// leaves of that address here, and the groups' counts follow.
void CTreeRefresher::TakeLateMarks(CIndexTreeContent& content) {
  std::vector<NotedMark> marks;
  {
    std::lock_guard lock(m_lateMarksMutex);
    marks.swap(m_lateMarks);
  }
  bool changed = false;
  for (const NotedMark& mark : marks) {
    if (mark.number <= content.marksTaken) continue;
    content.ForEachLeafAt(mark.url, [&](int leaf) {
      if (content.nodes[leaf].read == mark.read) return;
      content.nodes[leaf].read = mark.read;
      changed = true;
    });
  }
  if (changed) content.CountUnread();
}

// Marks the store as being changed. Taken under the build lock, so that a rebuild that read the
// store has ended first and every later one sees the mark and leaves the store alone.
void CTreeRefresher::BeginLoading() {
  // The settings' limits, read at each load so that an edited value takes effect.
  CNetDownloader::SetDefaultLimits(CTransferLimits::FromSettings(*m_pSettings));
  std::lock_guard lock(m_buildMutex);
  m_bLoading = true;
}

void CTreeRefresher::Rebuild(int mode) {
  m_nView = mode;
  int generation = 0;
  const CTreeBuildOptions options = Options(generation);
  CIndexTreeContent content;
  {
    std::lock_guard lock(m_buildMutex);
    if (m_bLoading || m_bBuilding || m_bShuttingDown) return;
    CIndexTreeBuilder builder = MakeBuilder();
    builder.Build(mode, *m_pLoader, options);
    builder.Content().options = generation;
    builder.StoreGroups(*m_pLoader);
    content = std::move(builder.Content());
  }
  m_pSink->ShowContent(content);
}

void CTreeRefresher::Shutdown(const std::function<void()>& whileWaiting) {
  m_bShuttingDown = true;
  ReleaseFirstLoad();  // a held load then ends at once
  m_queue.Stop(whileWaiting);
}
