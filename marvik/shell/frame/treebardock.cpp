#include "marvik/shell/frame/treebardock.h"

#include "marvik/res/menus.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/uithread.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/statuspanes.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/spacereader.h"
#include "marvik/shell/page/tabhost.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/readmarks.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <chrono>
#include <cstdint>

CTreeBarDock::CTreeBarDock(QMainWindow* window, ITabHost& tabs, CStatusPanes& status, CIndexStore* store,
                           CAppSettings* settings, IReadMarks& marks)
    : QObject(window),
      m_pWindow(window),
      m_tabs(tabs),
      m_status(status),
      m_pIndexStore(store),
      m_pSettings(settings),
      m_marks(marks) {}

// The bar's width is the low 16 bits of TreeRight, sign-extended (0 leaves the dock at its own
// minimum).
int CTreeBarDock::Create(CCommandActions& commands) {
  m_pBar = new CIndexTreeBar(this, m_pIndexStore, m_pSettings, m_pWindow);
  m_pWindow->addDockWidget(Qt::LeftDockWidgetArea, m_pBar);
  // The bar's own close box hides it too: the flag, and with it F9 and the check mark, follow.
  connect(m_pBar->toggleViewAction(), &QAction::toggled, this, [this](bool shown) {
    m_bTreeBarVisible = shown ? 1 : 0;
    m_tabs.RequestIdleUpdate();
  });
  const int width = static_cast<std::int16_t>(m_pSettings->GetTreeRect().right & 0xFFFF);
  if (width > 0) m_pWindow->resizeDocks({m_pBar}, {width}, Qt::Horizontal);
  m_pBar->SetIndexUrl(m_pSettings->GetZelURL());
  m_pBar->SetViewMode(m_pSettings->GetTreeView());
  // Held until the first page has loaded, at most as long as other work waits for it.
  m_pBar->HoldFirstLoad(std::chrono::milliseconds(CMarvik_mView::kFirstLoadWaitMs));
  auto* treeMenu = new QMenu(m_pWindow);
  treeMenu->setAccessibleName(QStringLiteral("記事のメニュー"));
  commands.BuildMenu(treeMenu, res::TreeContextMenu());
  connect(m_pBar, &CIndexTreeBar::contextMenuRequested, treeMenu, [&commands, treeMenu](const QPoint& global) {
    commands.UpdateAll();
    treeMenu->popup(global);
  });
  m_pBar->SetReadMarks(&m_marks);
  return m_pBar->Initialize();
}

void CTreeBarDock::ReleaseAfter(CMarvik_mView* view) {
  CIndexTreeBar* bar = m_pBar;
  if (view == nullptr) {
    bar->ReleaseFirstLoad();
    return;
  }
  view->RunAfterFirstLoad(bar, [bar] { bar->ReleaseFirstLoad(); });
}

void CTreeBarDock::Toggle() {
  m_bTreeBarVisible = m_bTreeBarVisible == 1 ? 0 : 1;
  m_pBar->setVisible(m_bTreeBarVisible == 1);
}

void CTreeBarDock::StoreSize() {
  const QWidget* client = m_pBar->widget();
  m_pSettings->SetTreeRect({0, 0, client->width(), client->height()});
}

void CTreeBarDock::OpenNextUnread() {
  if (!m_pBar->OpenNextArticle(true)) m_status.ShowText(QStringLiteral("未読の記事はありません"));
}

// A tab that reaches an article's address by any way (a link, the address bar, history) has
// opened the article. One the tree opened is marked already, and is not marked again.
void CTreeBarDock::MarkVisited(const QUrl& address) {
  if (m_pBar == nullptr || !address.isValid()) return;
  const std::string url = res::ToCp932(address.toString());
  if (!m_marks.IsRead(url)) m_pBar->MarkArticle(url, true);
}

int CTreeBarDock::ShowStatusText(const char* text) {
  const QString message = QString::fromUtf8(text);
  res::RunOnUiThread([this, &message] { m_status.ShowText(message); });
  return 1;
}

void CTreeBarDock::NewTab() { m_tabs.OpenNewTab(); }

ITabNavigator* CTreeBarDock::ActiveNavigator() { return m_activeTab.PointAt(m_tabs.GetActiveView()); }

ITabNavigator* CTreeBarDock::OpenBackgroundNavigator() { return m_backgroundTab.PointAt(m_tabs.OpenBackgroundTab()); }

int CTreeBarDock::CViewNavigator::SetLinkTitle(const QString& title) { return m_pView->SetLinkTitle(title); }

void CTreeBarDock::CViewNavigator::Navigate2(const QString& address) { m_pView->Navigate2(address); }

void CTreeBarDock::ShowProgress(int done, int total) {
  res::PostToUiThread(this, [this, done, total] { m_status.ShowRangeProgress(done, total); });
}

void CTreeBarDock::ShowLoadCancel(bool shown) {
  res::PostToUiThread(this, [this, shown] { m_status.ShowLoadCancel(shown); });
}

// Without a tab there is no page to read on in: its end is reached at once.
void CTreeBarDock::ReadOn(bool back) {
  CMarvik_mView* view = m_tabs.GetActiveView();
  if (view == nullptr) {
    if (!back) OpenNextUnread();
    return;
  }
  CSpaceReader::ReadOn(view, back, [this] { OpenNextUnread(); });
}
