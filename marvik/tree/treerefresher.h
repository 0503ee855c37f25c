#pragma once

#include "marvik/platform/localtime.h"
#include "marvik/tree/arrivaltracker.h"
#include "marvik/tree/articleflagcache.h"
#include "marvik/tree/firstloadgate.h"
#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/indextreecontent.h"
#include "marvik/tree/latemarks.h"
#include "marvik/tree/loadqueue.h"
#include "marvik/tree/sharedbuildoptions.h"
#include "marvik/tree/treefilter.h"
#include "marvik/tree/treeloadstatus.h"
#include "marvik/tree/treerefreshsink.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CAppSettings;
class CArchiveLoader;
class CIndexStore;

// Loads the index and rebuilds the tree's content from it, without any widget. Loads run one at
// a time on a worker (a load asked for while another runs waits its turn), and the worker also
// builds the new content at the end of a load while the UI thread goes on serving events; the
// UI thread only takes the finished content. A view change (ChangeView) and a change of the
// options are built on the worker likewise, so every build runs there, one at a time. The
// first-load hold, the new articles, the marks that come too late for a build, the options and
// the status texts are parts of their own (CFirstLoadGate, CArrivalTracker, CLateMarks,
// CSharedBuildOptions, CTreeLoadStatus).
// Every call but the sink's is made on the UI thread.
class CTreeRefresher final {
 public:
  CTreeRefresher(CIndexStore* store, CAppSettings* settings, ITreeRefreshSink* sink);
  ~CTreeRefresher();
  CTreeRefresher(const CTreeRefresher&) = delete;
  CTreeRefresher& operator=(const CTreeRefresher&) = delete;

  // Creates the loader and posts the first load of the index at `url`; returns at once.
  void Start(const std::string& url);
  // Null before Start.
  CArchiveLoader* Loader() { return m_pLoader.get(); }

  // How rebuilds learn whether an article is read; called on the thread that builds. Unset: no
  // read state and no unread counts. Set before Start.
  void SetReadLookup(CIndexTreeBuilder::UrlLookup isRead) { m_isRead = std::move(isRead); }
  // Instead: a source of look-ups, asked once per build for one over the marks as they are then
  // (a snapshot, which the look-up owns and the build drops at its end).
  using ReadSnapshots = std::function<CIndexTreeBuilder::UrlLookup()>;
  void SetReadSnapshots(ReadSnapshots take) { m_takeReadSnapshot = std::move(take); }

  // The program marked `url` read or unread (as it recorded in the marks): rebuilds keep each
  // article's flags from the one before and look up only what changed, so every change of the
  // marks is to be told here. From any thread. A change made while the worker builds is also
  // applied to that build's content before it is shown, as the build may have looked the
  // article up before it.
  void NoteMark(const std::string& url, bool read);

  // The view the next rebuild uses (CIndexTreeBuilder::ViewMode).
  void SetViewMode(int mode) { m_nView = mode; }
  int ViewMode() const { return m_nView; }

  // The filter typed (code page 932 bytes), the order and unread only, which every later build
  // uses. Each change rebuilds the tree on the worker (after a load that runs; changes made
  // meanwhile are taken together by one build), so that the UI thread only takes the finished
  // content. Before Start only the options are kept.
  void SetFilter(const std::string& typed);
  void SetNewestFirst(bool newestFirst);
  // Only the unread articles (CTreeBuildOptions::unreadOnly).
  void SetUnreadOnly(bool unreadOnly);
  // Counts the changes of the options; a content carries the count it was built with.
  int OptionsGeneration() const { return m_options.Generation(); }

  // Makes the first load wait, once posted, until ReleaseFirstLoad() or for `limit` at most.
  // IsLoading() is true meanwhile. Called before Start().
  void HoldFirstLoad(std::chrono::milliseconds limit) { m_firstLoad.Hold(limit); }
  void ReleaseFirstLoad() { m_firstLoad.Release(); }

  // Posts a load that forgets the date range, empties the store and loads `url` again; it
  // waits for a load that runs, so that a view change meanwhile never reads a half-cleared store.
  void Reload(const std::string& url);
  // Posts a reload for the refresh timer: as Reload(), or, with `keepRange` while a date range is
  // chosen, the top page and then the range's months again, the range kept. Nobody may be
  // watching, so its failures show no message box: the status bar says "自動更新: " and the
  // first failure message (and which saved copies stand in) in place of "Done".
  void TimedReload(const std::string& url, bool keepRange);
  // Posts a load of the archive months of [from, to] into the store; with `load` false the posted
  // step only rebuilds the tree.
  void LoadRange(bool load, marvik::CTime from, marvik::CTime to);
  // Makes `mode` the current view and builds its tree on the worker, as a change of the options
  // does, so that the UI thread only takes the finished content however many articles there
  // are. The view commands use it. Before Start only the view is kept.
  void ChangeView(int mode);

  // True while a load, or a rebuild for changed options, runs or waits.
  bool IsLoading() const { return m_queue.IsBusy(); }
  // True while a load adds the months of a date range to the store.
  bool IsLoadingRange() const { return m_bRangeRunning; }
  // Ends the range load that runs now: its transfers are aborted, the months already added stay
  // and the tree shows them, and the status says how many of the range's months were done.
  // Returns at once, never waiting on the network; false when no range load runs (then nothing
  // happens).
  bool CancelRangeLoad();
  // True while a load can be cancelled: a range load, or the download of the top page.
  bool IsCancellable() const { return m_bRangeRunning || m_bTopRunning; }
  // Ends the range load that runs now (CancelRangeLoad) or the top page's download: that page's
  // last good copy then stands in for it, as for a failed download but without a message, and
  // the status says "中止しました" and names the copy. Returns at once; false when neither runs.
  bool CancelLoad();
  // Drops waiting loads and waits for the running one (the caller has cut the downloads short).
  // `whileWaiting` runs repeatedly meanwhile, so that the UI thread serves the worker's calls.
  void Shutdown(const std::function<void()>& whileWaiting = {});

 private:
  void PostIndexLoad(const std::string& url, bool forgetRange);
  void ApplyTransferLimits();
  void RebuildFromWorker();
  CIndexTreeBuilder MakeBuilder();
  template <class Change>
  void ChangeOptions(const Change& change);
  // Posts one build on the worker for the options and the view as they are when it runs.
  void PostBuild();
  bool LoadMonths(marvik::CTime from, marvik::CTime to);
  bool LoadTopPage(const std::string& url);
  // At the end of a load of `page`: which articles are new.
  void NoteArrivals(const std::string& page);

  CIndexStore* m_pStore;
  CAppSettings* m_pSettings;
  ITreeRefreshSink* m_pSink;
  std::unique_ptr<CArchiveLoader> m_pLoader;
  CIndexTreeBuilder::UrlLookup m_isRead;
  ReadSnapshots m_takeReadSnapshot;
  CFirstLoadGate m_firstLoad;
  CArrivalTracker m_arrivals;  // written by the loads, read by the builds: all on the worker
  CTreeLoadStatus m_status;
  // The flags of the last build's articles; used by the builds, which run one at a time.
  CArticleFlagCache m_flagCache;
  CLateMarks m_lateMarks;
  std::atomic<int> m_nView{0};
  std::atomic<bool> m_bShuttingDown{false};
  std::atomic<bool> m_bRangeRunning{false};  // the worker adds a range's months to the store
  std::atomic<bool> m_bCancelRange{false};  // the running range load is to end early
  std::atomic<bool> m_bTopRunning{false};   // the worker downloads the top page
  std::atomic<bool> m_bCancelTop{false};    // the top page's download is to end early
  CSharedBuildOptions m_options;
  std::atomic<bool> m_bOptionsBuildPosted{false};  // a build for changed options waits in the queue
  CLoadQueue m_queue;  // last: its worker ends before the members it uses go
};
