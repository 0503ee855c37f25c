#include "marvik/shell/frame/mainframe.h"

#include "marvik/index/indexstore.h"
#include "marvik/platform/notifier.h"
#include "marvik/index/netdownloader.h"
#include "marvik/res/images.h"
#include "marvik/res/menus.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/res/uithread.h"
#include "marvik/settings/appsettings.h"
#include "marvik/settings/sheet/settingsheet.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/app/programservices.h"
#include "marvik/shell/app/userguide.h"
#include "marvik/shell/frame/addressrow.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/framemenus.h"
#include "marvik/shell/frame/problembox.h"
#include "marvik/shell/frame/statuspanes.h"
#include "marvik/shell/frame/toolwindows.h"
#include "marvik/shell/frame/treebardock.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/session/sessionkeeper.h"
#include "marvik/shell/session/windowplacement.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/shell/tabstrip/tabbarctrl.h"
#include "marvik/state/statedatabase.h"
#include "marvik/tree/indextreebar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <optional>
#include <utility>

namespace {

QString Text(int id) { return res::LoadText(id); }

// The widest a tab gets: ten of them fit across a window 1024 pixels wide.
constexpr int kMaxTabWidth = 100;

}  // namespace

CMainFrame::CMainFrame(IFrameOwner* owner, CProgramServices& services)
    : m_services(services),
      m_pIndexStore(&services.IndexStore()),
      m_pSettings(&services.Settings()),
      m_pState(&services.State()),
      m_pOwner(owner) {
  setAttribute(Qt::WA_DeleteOnClose);
  CNetDownloader::Resume();  // a window closed earlier in this process cut downloads off
  m_idleTimer.setSingleShot(true);
  m_idleTimer.setInterval(0);
  connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::OnIdle);
}

// The services end here, before the bars and the tabs that go with the window.
CMainFrame::~CMainFrame() {
  // The tree's worker may still call this frame; it ends before anything here goes.
  if (m_wndTreeBar != nullptr) m_wndTreeBar->Shutdown();
  // The MDI area reports activations, and the tree bar its hiding, while they are torn down;
  // this frame no longer listens.
  disconnect(MdiClient(), nullptr, this, nullptr);
  if (m_wndTreeBar != nullptr) disconnect(m_wndTreeBar->toggleViewAction(), nullptr, m_pTreeDock, nullptr);
  m_idleTimer.stop();
  m_pSettings->OnSaveProblem(nullptr);  // writes that fail from here on have no window to be told in
  m_services.Close();
}

bool CMainFrame::LoadFrame() {
  setObjectName(QStringLiteral("CMainFrame"));
  // While a tab is maximised the MDI area adds " - [tab title]" to this itself.
  setWindowTitle(Text(res::IDR_MAINFRAME));
  // The program set its icon already (drawn at six sizes): share it rather than draw it again.
  setWindowIcon(QApplication::windowIcon().isNull() ? res::ApplicationIcon() : QApplication::windowIcon());
  m_pCommands = new CCommandActions(
      this, [this](int id) { return RouteCommand(id); }, [this](int id, CCmdUI& ui) { return RouteUpdate(id, ui); });
  m_pToolWindows =
      new CToolWindows(this, m_pSettings, m_pIndexStore, [this](const QString& url) { OpenInNewTab(url); });
  RegisterCommands();
  if (!CreateToolBar() || !CreateReBar() || !CreateStatusBar() || CreateTabBar() != 0 || !CreateAddressBar()) {
    return false;
  }
  m_pMenus = new CFrameMenus(menuBar(), *m_pCommands, MdiClient(), [this] { return m_pOwner->RecentFileNames(); });
  m_pCommands->BuildAccelerators(res::Accelerators());
  TabBar()->TabCtrl().SetBrowserLayout(kMaxTabWidth);
  connect(TabBar(), &CTabBar::newTabRequested, this, [this] { RouteCommand(res::ID_FILE_NEW); });
  CreateTreeBar();

  m_services.StartNotifier(this, [this](const std::string& text) { ShowStatusTextHere(QString::fromStdString(text)); });
  // A state file that had to be replaced is reported once the window is up; damage met while the
  // marks are read, and the first write that fails, are reported from the writer's thread, so
  // they are queued here. data.ini's first failed write is queued too: it may come from a worker,
  // and the writer must not wait for the box. One box takes both when they come together.
  m_pProblems = std::make_unique<CProblemBox>(this, [this](const QString& text) { ShowStatusTextHere(text); });
  const auto queueProblem = [this, guard = QPointer<QObject>(this)](const std::string& problem) {
    res::PostToUiThread(guard, [this, problem] { m_pProblems->Show(problem); });
  };
  m_pState->OnProblem(queueProblem);
  m_pSettings->OnSaveProblem(queueProblem);
  connect(MdiClient(), &QMdiArea::subWindowActivated, this, &CMainFrame::RequestIdleUpdate);
  window_placement::Restore(*this, *m_pSettings, QSize(1024, 768));
  OnIdle();
  return true;
}

bool CMainFrame::CreateToolBar() {
  m_wndToolBar = addToolBar(QString());
  m_wndToolBar->setObjectName(QString::number(res::AFX_IDW_TOOLBAR));
  m_wndToolBar->setIconSize(QSize(16, 16));
  m_wndToolBar->setMovable(false);
  m_pCommands->BuildToolBar(m_wndToolBar, res::ToolbarButtons());
  return true;
}

// The second row of the top bars; the address bar joins it once it exists.
bool CMainFrame::CreateReBar() {
  addToolBarBreak();
  m_wndReBar = addToolBar(QString());
  m_wndReBar->setObjectName(QString::number(res::AFX_IDW_REBAR));
  m_wndReBar->setMovable(false);
  return true;
}

bool CMainFrame::CreateStatusBar() {
  m_pStatus = new CStatusPanes(statusBar());
  connect(m_pStatus, &CStatusPanes::cancelLoadClicked, this, [this] {
    if (m_wndTreeBar != nullptr) m_wndTreeBar->CancelLoad();
  });
  connect(m_pStatus, &CStatusPanes::allowPopupsClicked, this, [this] { RouteCommand(res::ID_POPUP_ALLOW); });
  return true;
}

bool CMainFrame::CreateAddressBar() {
  m_pAddress = new CAddressRow(m_wndReBar, m_pState);
  connect(m_pAddress, &CAddressRow::addressChosen, this, [this] { NavigateToAddress(); });
  connect(m_pAddress, &CAddressRow::enterPressed, this, [this] { RouteCommand(res::IDOK); });
  return true;
}

void CMainFrame::RegisterCommands() {
  OnCommand(res::IDOK, [this] { NavigateToAddress(); });
  OnCommand(res::ID_ADDRESS_FOCUS, [this] { m_pAddress->Focus(); });
  OnCommand(res::ID_NEXT_TAB, [this] { OnNextTab(); });
  OnCommand(res::ID_PREV_TAB, [this] { OnPrevTab(); });
  OnCommand(res::ID_APP_EXIT, [this] { close(); });
  OnCommand(res::ID_OFFICIAL_PAGE, [this] { OnOfficialPage(); });
  OnCommand(
      res::ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(m_wndToolBar->isVisible()); });
  OnCommand(
      res::ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); },
      [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
  OnCommand(res::ID_VIEW_TREEBAR, [this] { m_pTreeDock->Toggle(); },
            [this](CCmdUI& ui) { ui.SetCheck(m_pTreeDock->IsShown() == 1); });
  OnCommand(res::ID_SETTINGS, [this] { OnSettings(); });
  OnCommand(res::ID_NOTICES, [this] { ToggleNoticeDialog(); });
  OnCommand(res::ID_DEBUG_DIALOG, [this] { m_pToolWindows->ToggleDebug(); });
  OnCommand(res::ID_REOPEN_TAB, [this] { OnReopenTab(); }, [this](CCmdUI& ui) { ui.Enable(!m_closedTabs.IsEmpty()); });
  OnCommand(res::ID_FULL_SCREEN, [this] { m_fullScreen.ToggleWindow(); },
            [this](CCmdUI& ui) { ui.SetCheck(m_fullScreen.IsWindowFullScreen()); });
  OnCommand(res::ID_VIEW_DOWNLOADS, [this] { m_pToolWindows->ShowDownloads(); });
  OnCommand(res::ID_TREE_RELOAD, [this] { m_wndTreeBar->Reload(); });
  OnCommand(res::ID_TREE_FOCUS, [this] { m_wndTreeBar->GetTreeCtrl()->setFocus(Qt::ShortcutFocusReason); });
  OnCommand(res::ID_TREE_DATE_RANGE, [this] { m_wndTreeBar->SelectDateRange(); });
  OnCommand(res::ID_TREE_FILTER, [this] { m_wndTreeBar->FocusFilter(); });
  OnCommand(res::ID_TREE_NEXT_UNREAD, [this] { OpenNextUnread(); });
  OnCommand(res::ID_TREE_MARK_READ, [this] { m_wndTreeBar->MarkSelected(true); });
  OnCommand(res::ID_TREE_MARK_UNREAD, [this] { m_wndTreeBar->MarkSelected(false); });
  OnCommand(res::ID_TREE_MARK_GROUP_READ, [this] { m_wndTreeBar->MarkSelectedGroup(); });
  OnCommand(res::ID_TREE_MARK_ALL_READ, [this] { m_wndTreeBar->MarkAll(); });
  // The tree's view modes are commands of a tab: without one they are disabled and keep their
  // check marks as they were.
  const int modes[][2] = {{res::ID_TREE_BY_DATE, CIndexTreeBar::VIEW_BY_DATE},
                          {res::ID_TREE_BY_SOURCE, CIndexTreeBar::VIEW_BY_SOURCE},
                          {res::ID_TREE_BY_DATE_SOURCE, CIndexTreeBar::VIEW_BY_DATE_SOURCE}};
  for (const auto& [id, mode] : modes) {
    OnCommand(id, [this, mode = mode] { m_wndTreeBar->ChangeView(mode); },
              [this, mode = mode](CCmdUI& ui) {
                if (MDIGetActive() == nullptr) {
                  ui.Enable(false);
                  return;
                }
                ui.SetCheck(m_wndTreeBar->GetViewMode() == mode);
              });
  }
  const auto needsTab = [this](CCmdUI& ui) { ui.Enable(MDIGetActive() != nullptr); };
  OnCommand(res::ID_WINDOW_NEW, [this] { OnWindowNew(); }, needsTab);
  OnCommand(res::ID_WINDOW_CASCADE, [this] { MdiClient()->cascadeSubWindows(); }, needsTab);
  OnCommand(res::ID_WINDOW_TILE_HORZ, [this] { MdiClient()->tileSubWindows(); }, needsTab);
  OnCommand(res::ID_WINDOW_ARRANGE, [this] { OnWindowArrange(); }, needsTab);
}

CAppSettings* CMainFrame::GetSettings() { return m_pSettings; }

CIndexStore* CMainFrame::GetIndexStore() { return m_pIndexStore; }

CSessionKeeper* CMainFrame::SessionKeeper() const { return m_services.SessionKeeper(); }

int CMainFrame::ShowStatusText(const char* text) {
  const QString message = QString::fromUtf8(text);
  res::RunOnUiThread([this, &message] { ShowStatusTextHere(message); });
  return 1;
}

void CMainFrame::ShowStatusTextHere(const QString& text) { m_pStatus->ShowText(text); }

int CMainFrame::ToggleNoticeDialog() { return m_pToolWindows->ToggleNotices(); }

// A link of the notices opens in a new tab, without a link title.
void CMainFrame::OpenInNewTab(const QString& url) {
  if (CMarvik_mView* view = OpenNewTab()) view->Navigate2(url);
}

CDownloadWindow* CMainFrame::DownloadWindow() const { return m_pToolWindows->DownloadWindow(); }

int CMainFrame::CurrentMenuId() const { return m_pMenus->CurrentMenuId(); }

int CMainFrame::SetAddressText(const QString& url) { return m_pAddress->SetAddressText(url); }

int CMainFrame::CreateTreeBar() {
  m_pTreeDock = new CTreeBarDock(this, *this, *m_pStatus, m_pIndexStore, m_pSettings, m_services.ReadMarks());
  const int result = m_pTreeDock->Create(*m_pCommands);
  m_wndTreeBar = m_pTreeDock->Bar();
  return result;
}

void CMainFrame::ReleaseTreeBarAfter(CMarvik_mView* view) { m_pTreeDock->ReleaseAfter(view); }

void CMainFrame::OpenNextUnread() { m_pTreeDock->OpenNextUnread(); }

void CMainFrame::MarkVisited(const QUrl& address) {
  if (m_pTreeDock != nullptr) m_pTreeDock->MarkVisited(address);
}

// With no tab open, a tab is opened first so that a typed address always goes somewhere.
void CMainFrame::NavigateToAddress() {
  const QString text = m_pAddress->Text();
  if (text.isEmpty()) return;
  CMarvik_mView* view = GetActiveView();
  if (view == nullptr) view = OpenNewTab();
  if (view != nullptr) view->Navigate2(text);
  m_pAddress->SetAddressText(text);
}

int CMainFrame::ApplySettingSheet(CSettingSheet* sheet) { return ApplySettingSheetTo(*sheet, *m_pSettings); }

int CMainFrame::FillSettingSheet(CSettingSheet* sheet) { return FillSettingSheetFrom(*sheet, *m_pSettings); }

// The settings are written only when the sheet is closed with OK.
void CMainFrame::OnSettings() {
  CSettingSheet sheet(QStringLiteral("設定"), this, 0);
  FillSettingSheet(&sheet);
  if (sheet.DoModal() != CSettingSheet::kIdOk) return;
  ApplySettingSheet(&sheet);
  SetConfiguredUserAgent(res::FromCp932(m_pSettings->GetUserAgent()));
  m_wndTreeBar->ApplyRefreshSettings();
  m_wndTreeBar->SetNewestFirst(m_pSettings->GetNewestFirst());
}

QComboBox* CMainFrame::AddressBar() const { return m_pAddress->Combo(); }

QStatusBar* CMainFrame::StatusBarWidget() const { return m_pStatus->Bar(); }

QProgressBar* CMainFrame::ProgressWidget() const { return m_pStatus->RangeProgress(); }

QProgressBar* CMainFrame::PageProgressWidget() const { return m_pStatus->PageProgress(); }

QToolButton* CMainFrame::CancelRangeWidget() const { return m_pStatus->CancelButton(); }

CChildFrame* CMainFrame::MDIGetActive() const {
  return qobject_cast<CChildFrame*>(MdiClient()->currentSubWindow());
}

CMarvik_mView* CMainFrame::GetActiveView() const {
  CChildFrame* frame = MDIGetActive();
  return frame != nullptr ? frame->GetActiveView() : nullptr;
}

CMarvik_mView* CMainFrame::OpenNewTab() {
  m_pOwner->NewTab();
  return GetActiveView();
}

CMarvik_mView* CMainFrame::OpenBackgroundTab() {
  QMdiSubWindow* current = MdiClient()->currentSubWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  CMarvik_mView* view = OpenNewTab();
  if (current != nullptr && view != nullptr) {
    MdiClient()->setActiveSubWindow(current);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
  }
  return view;
}

void CMainFrame::OnReopenTab() {
  std::optional<CClosedTabs::Entry> entry = m_closedTabs.TakeLast();
  if (!entry) return;
  if (CMarvik_mView* view = OpenNewTab()) view->RestoreHistory(entry->linkTitle, entry->history);
}

void CMainFrame::SetPageFullScreen(bool on) { m_fullScreen.SetPage(on); }

void CMainFrame::RememberClosedTab(const QString& linkTitle, const QByteArray& history) {
  m_closedTabs.Remember({linkTitle, history});
  RequestIdleUpdate();
}

CSharedPrinter& CMainFrame::SharedPrinter() { return m_pOwner->SharedPrinter(); }

void CMainFrame::ShowHoveredLink(CMarvik_mView* view, const QString& link) {
  if (view == GetActiveView()) m_pStatus->ShowPrompt(link);
}

// A busy mark on every tab whose page loads.
void CMainFrame::SyncLoadState() {
  CTabBarCtrl& tabs = TabBar()->TabCtrl();
  for (int i = 0; i < TabBar()->TabCount(); ++i) {
    const auto* child = qobject_cast<CChildFrame*>(TabBar()->TabChild(i));
    tabs.SetTabBusy(i, child != nullptr && child->GetActiveView() != nullptr && child->GetActiveView()->IsLoading());
  }
}

std::vector<CCommandTarget*> CMainFrame::Route() const {
  CChildFrame* frame = MDIGetActive();
  if (frame == nullptr) return {const_cast<CMainFrame*>(this), m_pOwner->CommandTarget()};
  std::vector<CCommandTarget*> route;
  if (frame->GetActiveView() != nullptr) route.push_back(frame->GetActiveView());
  route.push_back(frame->GetDocument());
  route.push_back(frame);
  route.push_back(m_pOwner->CommandTarget());
  route.push_back(const_cast<CMainFrame*>(this));
  return route;
}

bool CMainFrame::RouteCommand(int id) {
  for (CCommandTarget* target : Route()) {
    if (target->HandlesCommand(id)) {
      CCmdUI ui;
      target->OnUpdateCmdUI(id, ui);
      if (ui.enabled) target->OnCmdMsg(id);
      RequestIdleUpdate();
      return true;
    }
  }
  return false;
}

bool CMainFrame::RouteUpdate(int id, CCmdUI& ui) {
  for (CCommandTarget* target : Route()) {
    if (target->OnUpdateCmdUI(id, ui)) return true;
  }
  return false;
}

void CMainFrame::RequestIdleUpdate() {
  if (!m_idleTimer.isActive()) m_idleTimer.start();
}

void CMainFrame::OnIdle() {
  m_pMenus->Update(MDIGetActive() != nullptr);
  m_pCommands->UpdateAll();
  TabBar()->SyncTabs();
  SyncLoadState();
  // The active tab's load, zoom and blocked pop-ups in the status bar.
  const CMarvik_mView* view = GetActiveView();
  m_pStatus->ShowPageLoad(view != nullptr && view->IsLoading(), view != nullptr ? view->LoadProgress() : 0);
  m_pStatus->ShowZoom(view != nullptr ? view->ZoomPercent() : 100);
  m_pStatus->ShowBlockedPopups(view != nullptr && view->HasBlockedPopups());
}

void CMainFrame::OnWindowNew() {
  CChildFrame* frame = MDIGetActive();
  if (frame != nullptr) m_pOwner->OpenFrameOn(this, frame->GetDocument());
}

// Minimised windows line up along the bottom of the MDI area.
void CMainFrame::OnWindowArrange() {
  int x = 0;
  const int bottom = MdiClient()->viewport()->height();
  for (QMdiSubWindow* window : MdiClient()->subWindowList()) {
    if (!window->isMinimized()) continue;
    window->move(x, bottom - window->height());
    x += window->width();
  }
}

// The program's page is the user guide installed with it, so it opens without a network.
void CMainFrame::OnOfficialPage() {
  const QString guide = UserGuidePath();
  if (guide.isEmpty()) {
    marvik::Notifier().ShowMessage("ユーザーガイド (guide.html) が見つかりません。");
    return;
  }
  CMarvik_mView* view = OpenNewTab();
  if (view != nullptr) view->Navigate2(guide);
}

// Fly-by prompts of menus and buttons go to pane 0; the idle text returns when they end.
bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    m_pStatus->ShowPrompt(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return CMDITabFrameWnd::event(event);
}

// Every tab closes without a question. Running downloads are cut short so that workers end.
void CMainFrame::closeEvent(QCloseEvent* event) {
  // The window is going: a box for the sizes written now would come after it (stderr has it).
  m_pSettings->OnSaveProblem(nullptr);
  m_pTreeDock->StoreSize();
  window_placement::Store(*this, *m_pSettings);
  CNetDownloader::Shutdown();
  m_wndTreeBar->Shutdown();
  if (CSessionKeeper* keeper = SessionKeeper()) keeper->SaveAndStop();
  MdiClient()->closeAllSubWindows();
  event->accept();
}
