#include "marvik/shell/tabstrip/mditabclient.h"

#include <QChildEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

#include "marvik/shell/tabstrip/tabbar.h"

CMDITabClient::CMDITabClient(QObject* parent) : QObject(parent) {}

bool CMDITabClient::Attach(QMdiArea* area) {
  if (!area) return false;
  if (m_pViewport) m_pViewport->removeEventFilter(this);
  m_pViewport = area->viewport();
  m_pViewport->installEventFilter(this);
  return true;
}

bool CMDITabClient::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_pViewport) return false;
  if (event->type() == QEvent::ChildAdded) {
    AddTabLater(static_cast<QChildEvent*>(event)->child());
  } else if (event->type() == QEvent::ChildRemoved) {
    // The child may be half destroyed: the bar compares its address and nothing more.
    if (m_pTabBar) m_pTabBar->RemoveTab(static_cast<QChildEvent*>(event)->child());
    emit childRemoved();
  }
  return false;
}

void CMDITabClient::AddTabLater(QObject* child) {
  // A child announces itself from its base class's constructor, before it is a QMdiSubWindow,
  // so it is looked at once the current event is done. One that is gone or has moved elsewhere
  // by then gets no tab; one announced twice (the area reparents a ready-made subwindow twice,
  // or it left and came back) gets one.
  QMetaObject::invokeMethod(
      this,
      [this, guard = QPointer<QObject>(child)] {
        auto* subWindow = qobject_cast<QMdiSubWindow*>(guard.data());
        if (!subWindow || !m_pTabBar || !m_pViewport || subWindow->parent() != m_pViewport ||
            HasTab(subWindow))
          return;
        m_pTabBar->AddTab(subWindow);
        emit childAdded(subWindow);
      },
      Qt::QueuedConnection);
}

bool CMDITabClient::HasTab(const QMdiSubWindow* child) const {
  for (int i = 0; i < m_pTabBar->TabCount(); ++i) {
    if (m_pTabBar->TabChild(i) == child) return true;
  }
  return false;
}
