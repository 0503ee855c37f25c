#pragma once

#include "marvik/shell/frame/commandtarget.h"
#include "marvik/shell/frame/frameowner.h"
#include "marvik/shell/frame/fullscreen.h"
#include "marvik/shell/page/tabhost.h"
#include "marvik/shell/session/closedtabs.h"
#include "marvik/shell/tabstrip/tabframe.h"

#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>

class CAddressRow;
class CAppSettings;
class CChildFrame;
class CCommandActions;
class CDownloadWindow;
class CFrameMenus;
class CIndexStore;
class CIndexTreeBar;
class CMarvik_mView;
class CProblemBox;
class CProgramServices;
class CSessionKeeper;
class CSettingSheet;
class CStateDatabase;
class CStatusPanes;
class CToolWindows;
class CTreeBarDock;
class QComboBox;
class QProgressBar;
class QStatusBar;
class QToolBar;
class QToolButton;

// The program's top-level window: it puts the bars together (toolbar, address row, status bar,
// tab strip, tree bar), routes commands, and navigates the active tab to a typed address. It
// borrows the program's services (settings, index store, state database, session keeper) and
// hands them on to its tabs. Larger than its parts: it is the host of every tab (ITabHost) and
// the end of the command route, and its handles on the bars are what the window's tests look at.
class CMainFrame : public CMDITabFrameWnd, public CCommandTarget, public ITabHost {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMainFrame)

 public:
  CMainFrame(IFrameOwner* owner, CProgramServices& services);
  ~CMainFrame() override;

  // Creates the window's parts in order; false when one of them cannot be created.
  bool LoadFrame();

  CAppSettings* GetSettings() override;
  // Shows `text` (UTF-8) in status pane 0; from any thread, returning once it is shown.
  int ShowStatusText(const char* text);
  CIndexStore* GetIndexStore() override;
  // The state database (zoom per host, address history, session).
  CStateDatabase* GetState() override { return m_pState; }
  // Keeps and restores the open tabs.
  CSessionKeeper* SessionKeeper() const override;
  int ToggleNoticeDialog() override;
  // Puts `url` into the address bar's edit field and first in its list (each address is listed
  // once); its index (0), or -1 for an empty text, which is not listed.
  int SetAddressText(const QString& url) override;
  // Lets that load go once `view`'s page has loaded (at once without a view).
  void ReleaseTreeBarAfter(CMarvik_mView* view);
  // Navigates the active tab to the text of the address bar (command 1, Enter).
  virtual void NavigateToAddress();
  // Writes the pages of an accepted settings sheet into the store; the page count.
  virtual int ApplySettingSheet(CSettingSheet* sheet);
  // Copies the store's values into the pages before the sheet shows; the page count.
  virtual int FillSettingSheet(CSettingSheet* sheet);

  CChildFrame* MDIGetActive() const;
  CMarvik_mView* GetActiveView() const override;
  // Opens a new tab (the application's NewTab) and returns its view.
  CMarvik_mView* OpenNewTab() override;
  // Opens a new tab behind the active one, which keeps the focus; returns the new tab's view.
  CMarvik_mView* OpenBackgroundTab() override;
  // The address of the link under the mouse in `view`'s page, while `view` is the active tab.
  void ShowHoveredLink(CMarvik_mView* view, const QString& link) override;
  CFullScreen& FullScreen() { return m_fullScreen; }
  // What else a tab asks of its host.
  QMdiArea* TabArea() const override { return MdiClient(); }
  QWidget* DialogParent() override { return this; }
  void SetPageFullScreen(bool on) override;
  void RememberClosedTab(const QString& linkTitle, const QByteArray& history) override;
  CSharedPrinter& SharedPrinter() override;
  CIndexTreeBar* TreeBar() const { return m_wndTreeBar; }
  // Opens the next article to read after the tree's selection, in tree order, in the current
  // tab, and selects it; says so in the status bar when there is none.
  void OpenNextUnread() override;
  // Marks the tree's article at `address` read, when the tree lists one there.
  void MarkVisited(const QUrl& address) override;

  // Runs a command along the route: active view, its document, its child frame, the
  // application, then this frame (without a tab: this frame, then the application).
  bool RouteCommand(int id);
  bool RouteUpdate(int id, CCmdUI& ui);
  // Brings command states, menus, tabs and caption up to date at the next idle moment.
  void RequestIdleUpdate() override;
  void OnIdle();

  CCommandActions& Commands() const { return *m_pCommands; }
  QComboBox* AddressBar() const;
  QStatusBar* StatusBarWidget() const;
  QProgressBar* ProgressWidget() const;
  QProgressBar* PageProgressWidget() const;
  QToolButton* CancelRangeWidget() const;
  QToolBar* ToolBarWidget() const { return m_wndToolBar; }
  // The downloads window, null until it is first shown.
  CDownloadWindow* DownloadWindow() const;
  // The menu bar shows menu 129 while a tab is active, menu 128 otherwise.
  int CurrentMenuId() const;

 protected:
  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The tree bar's first index load waits for the first page of the start (see
  // ReleaseTreeBarAfter).
  virtual int CreateTreeBar();
  // Reopens the most recently closed tab with its history (Ctrl+Shift+T).
  void OnReopenTab();
  std::vector<CCommandTarget*> Route() const;
  bool CreateToolBar();
  bool CreateReBar();
  bool CreateStatusBar();
  bool CreateAddressBar();
  void RegisterCommands();
  void OnWindowNew();
  void OnWindowArrange();
  void OnOfficialPage();
  void OnSettings();
  void OpenInNewTab(const QString& url);
  void ShowStatusTextHere(const QString& text);
  void SyncLoadState();

  CProgramServices& m_services;
  CIndexStore* m_pIndexStore;
  CTreeBarDock* m_pTreeDock = nullptr;  // a child of this window
  CIndexTreeBar* m_wndTreeBar = nullptr;  // the dock's bar
  CAddressRow* m_pAddress = nullptr;  // a child of the address row's bar
  CStatusPanes* m_pStatus = nullptr;  // a child of the status bar
  CClosedTabs m_closedTabs;
  CFullScreen m_fullScreen{this};
  QToolBar* m_wndToolBar = nullptr;
  QToolBar* m_wndReBar = nullptr;  // the address row: "URL:" and the address bar
  CToolWindows* m_pToolWindows = nullptr;  // a child of this window
  CAppSettings* m_pSettings;
  CStateDatabase* m_pState;

  IFrameOwner* m_pOwner;
  std::unique_ptr<CProblemBox> m_pProblems;  // state.db's and data.ini's
  CCommandActions* m_pCommands = nullptr;
  CFrameMenus* m_pMenus = nullptr;  // a child of the menu bar
  QTimer m_idleTimer;
};
