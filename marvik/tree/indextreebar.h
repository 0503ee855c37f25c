#pragma once

#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/readmarks.h"
#include "marvik/tree/treereadmarks.h"
#include "marvik/tree/treerefresher.h"
#include "marvik/tree/treeviewstate.h"

#include <QDockWidget>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CAppSettings;
class CArchiveLoader;
class CIndexStore;
class CRefreshTimer;
class CTreeFilterRow;
class CTreeKeys;
class CTreeOpener;
class ITreeBarHost;
class QCheckBox;
class QLineEdit;
class QTreeView;

// The docked tree of the index site's articles: it shows the articles by date, by source or by
// date and source, and opens the chosen article in the current tab (or, with Shift, in a new
// one). Its parts do the work: the refresher (CTreeRefresher) loads and builds the tree's
// content on its worker, the filter row (CTreeFilterRow) sets the build's options, the opener
// (CTreeOpener) opens articles, CTreeKeys serves the tree's keys, CTreeReadMarks the read marks
// and CRefreshTimer the timed reloads; the bar swaps each new content into its model, on the UI
// thread.
// It stays one class with more public operations than its parts have: it is the main window's
// one handle on the tree, and each operation is one the main window, its commands or the tests
// call, most of them passed on to a part.
class CIndexTreeBar final : public QDockWidget, private ITreeRefreshSink {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CIndexTreeBar)

 public:
  using ViewMode = CIndexTreeBuilder::ViewMode;
  static constexpr ViewMode VIEW_BY_DATE = CIndexTreeBuilder::VIEW_BY_DATE;
  static constexpr ViewMode VIEW_BY_SOURCE = CIndexTreeBuilder::VIEW_BY_SOURCE;
  static constexpr ViewMode VIEW_BY_DATE_SOURCE = CIndexTreeBuilder::VIEW_BY_DATE_SOURCE;
  static constexpr ViewMode VIEW_SOURCE_IN_DATE = CIndexTreeBuilder::VIEW_SOURCE_IN_DATE;

  CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent);
  ~CIndexTreeBar() override;

  // Asks for a date range (on the UI thread), then loads its archive months on the worker.
  virtual int SelectDateRange();
  // The view commands' rebuild: `mode` becomes the current view at once and its tree is built on
  // the worker, then shown (treeRebuilt); the UI thread never builds it.
  void ChangeView(int mode) { m_refresher.ChangeView(mode); }
  // Forgets the date range, empties the store and loads the index again.
  virtual int Reload();
  // Reads the refresh interval again (after the settings changed).
  void ApplyRefreshSettings();
  CRefreshTimer* RefreshTimer() const { return m_pRefreshTimer; }
  virtual int GetViewMode();
  virtual int SetViewMode(int mode);
  virtual int SetIndexUrl(const std::string& url);
  // Creates the loader and starts the first index load; returns at once.
  virtual int Initialize();
  // Makes the first index load wait, once posted, until ReleaseFirstLoad() or for `limit` at
  // most: at a start the frame lets the first page load before the index does, so that the two
  // do not compete for the processor. IsLoading() is true meanwhile. Called before Initialize().
  void HoldFirstLoad(std::chrono::milliseconds limit) { m_refresher.HoldFirstLoad(limit); }
  void ReleaseFirstLoad() { m_refresher.ReleaseFirstLoad(); }
  virtual QTreeView* GetTreeCtrl();
  // The filter box above the tree and 未読のみ beside it (CTreeFilterRow). Unread only: an
  // article read meanwhile stays until the next rebuild, so that it does not vanish while it is
  // read.
  QLineEdit* GetFilterBox();
  QCheckBox* GetUnreadOnlyBox();
  // Shows the bar and puts the focus in the filter box, its text selected.
  void FocusFilter();
  // Orders the tree newest first (or in load order) from the next rebuild on.
  void SetNewestFirst(bool newestFirst) { m_refresher.SetNewestFirst(newestFirst); }
  virtual CArchiveLoader* GetLoader();

  // Opens the article whose stored title is `title` (code page 932 bytes): 0 when a navigation
  // started, -1 when no article has that title (or its URL is empty).
  int OpenItem(const std::string& title, bool sameTab);
  // Opens the article after the selected one (CTreeOpener::OpenNextArticle).
  bool OpenNextArticle(bool unreadOnly = false);

  // Where the read marks are kept (borrowed; it answers the rebuilds on the worker too). Without
  // it the tree shows no read state. Set before Initialize(); it may be replaced between loads.
  void SetReadMarks(IReadMarks* marks);
  IReadMarks* ReadMarks() const { return m_pReadMarks; }
  // Marks the articles at `url` read (or unread) when the tree lists them; false when not.
  bool MarkArticle(const std::string& url, bool read);
  // Marks the selected article; the selected group's articles (an article's own group when
  // `group` and an article is selected); or every article. Returns how many changed.
  int MarkSelected(bool read);
  int MarkSelectedGroup();
  int MarkAll();
  // Stops loading: drops waiting loads and waits for the running one (the caller has cut the
  // downloads short). Events are served meanwhile so the worker's calls to the UI return.
  void Shutdown();
  // True while a load runs or waits.
  bool IsLoading() const { return m_refresher.IsLoading(); }
  // Cancels the date range load or the top page's download that runs now
  // (CTreeRefresher::CancelLoad); false when none runs. Esc in the tree does the same.
  bool CancelLoad() { return m_refresher.CancelLoad(); }

 Q_SIGNALS:
  // The tree has been refilled.
  void treeRebuilt();
  // A right click on the tree (or the menu key) at `global`, the item there made current.
  void contextMenuRequested(const QPoint& global);

 private:
  // The reload of the refresh timer: as Reload(), or the range's months again when the settings
  // keep the range; a failure goes to the status bar, not into a message box.
  void TimedReload();
  // The refresher's sink: texts and progress go to the host, content into the model.
  void ShowStatusText(const char* text) override;
  void ShowProgress(int done, int total) override;
  void ShowCancellable(bool cancellable) override;
  void RunOnUiThread(const std::function<void()>& step) override;
  // Shows `content` as the whole tree; `content` gets the old tree back.
  void ShowContent(CIndexTreeContent& content) override;
  void HandleFilterChanged(const std::string& typed);
  // Carries the expansion, selection and scroll over from the shown content to `content`.
  void SwapKeepingState(CIndexTreeContent& content);
  void HandleContextMenu(const QPoint& at);

  ITreeBarHost* m_pHost;
  CAppSettings* m_pSettings;
  QTreeView* m_pTree;
  CTreeFilterRow* m_pFilterRow;
  CTreeViewState m_stateBeforeFilter;  // the full tree's state as the filter began
  CIndexTreeModel* m_pModel = nullptr;
  std::string m_strIndexUrl;
  CRefreshTimer* m_pRefreshTimer = nullptr;
  IReadMarks* m_pReadMarks = nullptr;
  CTreeReadMarks::IsRead m_isRead;
  CTreeReadMarks::SetRead m_setRead;
  CTreeRefresher::ReadSnapshots m_takeReadSnapshot;
  std::unique_ptr<CTreeReadMarks> m_pMarks;  // made with the model when read marks are set
  CTreeRefresher m_refresher;
  CTreeOpener* m_pOpener;
  CTreeKeys* m_pKeys;
};
