#include "marvik/shell/tabstrip/tabbar.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <algorithm>

#include "marvik/res/resourceids.h"

CTabBar::CTabBar(QWidget* parent) : QWidget(parent), m_wndTabCtrl(this) {
  setObjectName(QString::number(res::IDC_TABBAR));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(&m_wndTabCtrl);
  connect(&m_wndTabCtrl, &QTabBar::currentChanged, this, &CTabBar::HandleCurrentChanged);
  connect(&m_wndTabCtrl, &QTabBar::tabCloseRequested, this, &CTabBar::HandleCloseRequested);
  connect(&m_wndTabCtrl, &QTabBar::tabBarDoubleClicked, this, [this](int index) {
    if (index < 0) emit newTabRequested();
  });
}

void CTabBar::SetMdiArea(QMdiArea* area) { m_pMdiArea = area; }

int CTabBar::AddTab(QWidget* child) {
  auto* subWindow = qobject_cast<QMdiSubWindow*>(child);
  if (!subWindow) return 0;
  const QScopedValueRollback updating(m_bUpdating, true);
  // The entry goes in first: adding the first tab selects it, and the list must match by then.
  m_tabs.append(TabEntry{subWindow, subWindow});
  return m_wndTabCtrl.addTab(QString());
}

void CTabBar::RemoveTab(QObject* child) {
  for (qsizetype i = 0; i < m_tabs.size(); ++i) {
    if (m_tabs.at(i).key != child) continue;
    const bool wasCurrent = m_wndTabCtrl.currentIndex() == i;
    {
      const QScopedValueRollback updating(m_bUpdating, true);
      m_tabs.removeAt(i);
      m_wndTabCtrl.removeTab(static_cast<int>(i));
    }
    if (wasCurrent) ActivateNeighbour(static_cast<int>(i));
    return;
  }
}

// In creation order the area itself would take the child that followed the closed one and wrap
// round to the first after the last tab; the tab beside it is the one a reader expects. Done
// before the area handles the removal, so that the area finds an active child and keeps it.
// Other activation orders stay the area's choice.
void CTabBar::ActivateNeighbour(int removedIndex) {
  if (!m_pMdiArea || m_pMdiArea->activationOrder() != QMdiArea::CreationOrder || TabCount() == 0) return;
  if (QMdiSubWindow* neighbour = TabChild(std::min(removedIndex, TabCount() - 1))) {
    m_pMdiArea->setActiveSubWindow(neighbour);
  }
}

void CTabBar::SyncTabs() {
  if (!m_pMdiArea) return;
  // The current child stays current while another window of the program is active.
  const QMdiSubWindow* current = m_pMdiArea->currentSubWindow();
  const QScopedValueRollback updating(m_bUpdating, true);
  for (int i = 0; i < TabCount(); ++i) {
    const QMdiSubWindow* child = m_tabs.at(i).child;
    if (!child) continue;
    if (child->windowTitle() != m_wndTabCtrl.tabText(i)) {
      m_wndTabCtrl.setTabText(i, child->windowTitle());
      m_wndTabCtrl.setTabToolTip(i, child->windowTitle());
    }
    if (child == current) m_wndTabCtrl.setCurrentIndex(i);
  }
}

QMdiSubWindow* CTabBar::TabChild(int index) const {
  return index >= 0 && index < m_tabs.size() ? m_tabs.at(index).child.data() : nullptr;
}

QSize CTabBar::sizeHint() const {
  // As wide as the tabs want (the strip stretches across the frame anyway); as high as the
  // font says, with or without tabs.
  return {m_wndTabCtrl.sizeHint().width(), m_wndTabCtrl.RowHeight()};
}

QSize CTabBar::minimumSizeHint() const { return {m_wndTabCtrl.minimumSizeHint().width(), m_wndTabCtrl.RowHeight()}; }

// Queued: the child's close may remove the tab, which must not happen inside the strip's own
// mouse handling.
void CTabBar::HandleCloseRequested(int index) {
  QMetaObject::invokeMethod(
      this, [child = QPointer<QMdiSubWindow>(TabChild(index))] {
        if (child) child->close();
      },
      Qt::QueuedConnection);
}

void CTabBar::HandleCurrentChanged(int index) {
  if (m_bUpdating || !m_pMdiArea) return;
  if (QMdiSubWindow* child = TabChild(index)) m_pMdiArea->setActiveSubWindow(child);
}
