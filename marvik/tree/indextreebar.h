#pragma once

#include "marvik/platform/localtime.h"
#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/loadqueue.h"

#include <QDockWidget>
#include <QIcon>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CAppSettings;
class CArchiveLoader;
class CArticle;
class CIndexStore;
class ITreeBarHost;
class QItemSelection;
class QTreeView;

// The docked tree of the index site's articles: it loads the index in the background, shows the
// articles by date, by source or by date and source, and opens the chosen article in the
// current tab (or, with Shift, in a new one). Loads run one at a time on a worker, which also
// builds the tree's new content at the end of a load; the model itself changes only on the UI
// thread, where that content is swapped in.
class CIndexTreeBar final : public QDockWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CIndexTreeBar)

 public:
  enum ViewMode { VIEW_BY_DATE = 0, VIEW_BY_SOURCE = 1, VIEW_BY_DATE_SOURCE = 2, VIEW_SOURCE_IN_DATE = 3 };

  CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent);
  ~CIndexTreeBar() override;

  // Asks for a date range (on the UI thread), then loads its archive months on the worker.
  virtual int SelectDateRange();
  // Empties the tree and fills it in `mode`, which becomes the current one. While a load runs
  // the mode is only remembered: the load's own rebuild at its end uses it.
  virtual int RebuildTree(int mode);
  // Places the article under its group (made when missing) below the node `parent`
  // (CIndexTreeModel::kRoot: the top). 0 when a leaf was placed; -1 for a null article or an
  // empty title.
  virtual int InsertArticle(int mode, CArticle* article, int parent);
  // Forgets the date range, empties the store and loads the index again.
  virtual int Reload();
  virtual int GetViewMode();
  // Opens the selected item of `tree`; `shift` asks for a new tab.
  virtual void OpenSelected(QTreeView* tree, bool shift);
  virtual int SetViewMode(int mode);
  virtual int SetIndexUrl(const std::string& url);
  // Creates the loader and starts the first index load; returns at once.
  virtual int Initialize();
  // Makes the first index load wait, once posted, until ReleaseFirstLoad() or for `limit` at
  // most: at a start the frame lets the first page load before the index does, so that the two
  // do not compete for the processor. IsLoading() is true meanwhile. Called before Initialize().
  void HoldFirstLoad(std::chrono::milliseconds limit);
  void ReleaseFirstLoad();
  virtual QTreeView* GetTreeCtrl();
  virtual CArchiveLoader* GetLoader();

  // Opens the article whose stored title is `title` (code page 932 bytes): 0 when a navigation
  // started, -1 when no article has that title (or its URL is empty).
  int OpenItem(const std::string& title, bool sameTab);
  // Stops loading: drops waiting loads and waits for the running one (the caller has cut the
  // downloads short). Events are served meanwhile so the worker's calls to the UI return.
  void Shutdown();
  // True while a load runs or waits.
  bool IsLoading() const { return m_queue.IsBusy(); }

 Q_SIGNALS:
  // The tree has been refilled.
  void treeRebuilt();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int OpenItemBehind(const std::string& title);
  void PostIndexLoad(const std::string& url, bool forgetRange);
  void WaitWhileHeld();
  void BeginLoading();
  void RebuildFromWorker();
  // Shows `content` as the whole tree; `content` gets the old tree back.
  void SwapIn(CIndexTreeModel::Content& content);
  int GroupNode(int mode, CArticle* article, int parent);
  void HandleSelectionChanged(const QItemSelection& selected);
  void HandleDoubleClick();

  ITreeBarHost* m_pHost;
  CIndexStore* m_pStore;
  CAppSettings* m_pSettings;
  std::unique_ptr<CArchiveLoader> m_pLoader;
  QTreeView* m_pTree;
  CIndexTreeModel* m_pModel = nullptr;
  std::string m_strIndexUrl;
  std::atomic<int> m_nView{0};
  std::atomic<bool> m_bLoading{false};       // a worker is clearing or filling the store
  std::atomic<bool> m_bShuttingDown{false};
  bool m_bRebuilding = false;
  // Held while a rebuild on the UI thread reads the store and fills the loader's item table,
  // and while the worker claims the tree for its own rebuild (m_bBuilding), so that the two
  // never fill the table at once.
  std::mutex m_buildMutex;
  std::atomic<bool> m_bBuilding{false};  // the worker builds the tree's new content
  std::mutex m_holdMutex;
  std::condition_variable m_holdReleased;
  bool m_bHeld = false;  // the first load waits for ReleaseFirstLoad()
  std::chrono::milliseconds m_holdLimit{0};
  CLoadQueue m_queue;
};
