#include "marvik/shell/tabbar.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>

#include "marvik/res/resourceids.h"

CTabBar::CTabBar(QWidget* parent) : QWidget(parent), m_wndTabCtrl(this) {
  setObjectName(QString::number(res::IDC_TABBAR));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(&m_wndTabCtrl);
  connect(&m_wndTabCtrl, &QTabBar::currentChanged, this, &CTabBar::handleCurrentChanged);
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
    const QScopedValueRollback updating(m_bUpdating, true);
    m_tabs.removeAt(i);
    m_wndTabCtrl.removeTab(static_cast<int>(i));
    return;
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
    if (child->windowTitle() != m_wndTabCtrl.tabText(i)) m_wndTabCtrl.setTabText(i, child->windowTitle());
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

void CTabBar::handleCurrentChanged(int index) {
  if (m_bUpdating || !m_pMdiArea) return;
  if (QMdiSubWindow* child = TabChild(index)) m_pMdiArea->setActiveSubWindow(child);
}
