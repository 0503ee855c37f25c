#include "marvik/shell/tabstrip/tabframe.h"

#include <QAction>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

#include "marvik/res/resourceids.h"
#include "marvik/shell/tabstrip/tabbar.h"

CMDITabFrameWnd::CMDITabFrameWnd(QWidget* parent) : QMainWindow(parent), m_pMdiArea(new QMdiArea(this)) {
  m_pMdiArea->setViewMode(QMdiArea::SubWindowView);
  m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setCentralWidget(m_pMdiArea);

  m_syncTimer.setSingleShot(true);
  m_syncTimer.setInterval(0);
  connect(&m_syncTimer, &QTimer::timeout, this, &CMDITabFrameWnd::HandleSyncTimer);
  connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, &CMDITabFrameWnd::RequestSync);
  connect(&m_wndMDIClient, &CMDITabClient::childAdded, this, &CMDITabFrameWnd::HandleChildAdded);
  connect(&m_wndMDIClient, &CMDITabClient::childRemoved, this, &CMDITabFrameWnd::RequestSync);
}

CMDITabFrameWnd::~CMDITabFrameWnd() {
  // The children go while the strip and the hook still exist, so each tab is removed with its
  // child; left to the base class, the area would still signal this half-destroyed frame
  // while it hides and deletes its children.
  delete m_pMdiArea;
  m_pMdiArea = nullptr;
}

int CMDITabFrameWnd::CreateTabBar() {
  if (m_wndTabBar) return 0;
  m_pTabRow = new QToolBar(this);
  m_pTabRow->setObjectName(QString::number(res::IDC_TABBAR) + QStringLiteral("-row"));
  m_pTabRow->setMovable(false);
  m_pTabRow->setFloatable(false);
  m_pTabRow->setAllowedAreas(Qt::TopToolBarArea);
  // The strip is not one of the bars the user can hide from the bar menu.
  m_pTabRow->toggleViewAction()->setVisible(false);
  // The strip's own height is all the row needs.
  m_pTabRow->layout()->setContentsMargins(0, 0, 0, 0);
  m_wndTabBar = new CTabBar(m_pTabRow);
  m_pTabRow->addWidget(m_wndTabBar);
  addToolBarBreak(Qt::TopToolBarArea);
  addToolBar(Qt::TopToolBarArea, m_pTabRow);

  m_wndTabBar->SetMdiArea(m_pMdiArea);
  m_wndMDIClient.SetTabBar(m_wndTabBar);
  return m_wndMDIClient.Attach(m_pMdiArea) ? 0 : -1;
}

void CMDITabFrameWnd::OnNextTab() { m_pMdiArea->activateNextSubWindow(); }

void CMDITabFrameWnd::OnPrevTab() { m_pMdiArea->activatePreviousSubWindow(); }

void CMDITabFrameWnd::AddBarRow(QToolBar* bar) {
  if (!m_pTabRow) {
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    return;
  }
  insertToolBar(m_pTabRow, bar);
  insertToolBarBreak(m_pTabRow);
}

void CMDITabFrameWnd::RequestSync() {
  if (!m_syncTimer.isActive()) m_syncTimer.start();
}

void CMDITabFrameWnd::HandleChildAdded(QMdiSubWindow* child) {
  // Unique: a child that leaves the area and comes back is added again.
  connect(child, &QWidget::windowTitleChanged, this, &CMDITabFrameWnd::RequestSync, Qt::UniqueConnection);
  RequestSync();
}

void CMDITabFrameWnd::HandleSyncTimer() {
  if (m_wndTabBar) m_wndTabBar->SyncTabs();
}
