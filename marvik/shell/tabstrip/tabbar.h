#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "marvik/shell/tabstrip/tabbarctrl.h"

class QMdiArea;
class QMdiSubWindow;

// The tab strip across the frame: one tab per child window of the MDI area, in the order the
// children were created. A tab's label is its child's title (the whole title is its tooltip),
// the current child's tab is selected, and selecting a tab by hand activates its child. A tab
// asked to close (middle click, close box) closes its child; a double click on the strip
// outside the tabs asks for a new tab.
class CTabBar final : public QWidget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTabBar)

 public:
  explicit CTabBar(QWidget* parent = nullptr);

  // The area whose children the tabs stand for (borrowed); SyncTabs and tab clicks use it.
  void SetMdiArea(QMdiArea* area);

  // Appends a tab with an empty label for `child` and returns its index; returns 0 and adds
  // nothing when `child` is not a QMdiSubWindow.
  int AddTab(QWidget* child);
  // Removes the first tab of `child`, if any. Only the address is compared, so this is safe
  // while `child` is being destroyed. When it was the current tab, the tab beside it becomes
  // current (see ActivateNeighbour).
  void RemoveTab(QObject* child);
  // Relabels every tab whose child's title changed and selects the tab of the area's current
  // child. Never activates a child.
  void SyncTabs();

  CTabBarCtrl& TabCtrl() { return m_wndTabCtrl; }
  int TabCount() const { return m_wndTabCtrl.count(); }
  // The child of tab `index`; null when out of range or when the child is gone.
  QMdiSubWindow* TabChild(int index) const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  // A double click on the empty part of the strip.
  void newTabRequested();

 private:
  // A tab's child: the address it was added with, and a guard that tells whether it still lives.
  struct TabEntry {
    QObject* key;
    QPointer<QMdiSubWindow> child;
  };

  void HandleCurrentChanged(int index);
  void HandleCloseRequested(int index);
  void ActivateNeighbour(int removedIndex);

  CTabBarCtrl m_wndTabCtrl;
  QList<TabEntry> m_tabs;  // one entry per tab, in tab order
  QPointer<QMdiArea> m_pMdiArea;
  // Set while the strip changes the selection itself, so that only the user's choices activate.
  bool m_bUpdating = false;
};
