#pragma once

#include <QObject>
#include <QPointer>

class CTabBar;
class QMdiArea;
class QMdiSubWindow;

// Watches the MDI area for child windows coming and going and keeps the tab bar's list of tabs
// in step, whoever opens or closes the child.
class CMDITabClient final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMDITabClient)

 public:
  explicit CMDITabClient(QObject* parent = nullptr);

  // The bar to report to (borrowed; it must outlive the hook's attachment).
  void SetTabBar(CTabBar* bar) { m_pTabBar = bar; }
  // Starts watching `area`'s children. False when `area` is null.
  bool Attach(QMdiArea* area);

 signals:
  // A tab was added for `child`; labels and selection want a sync.
  void childAdded(QMdiSubWindow* child);
  // A child left the area and its tab, if it had one, is gone; the selection wants a sync.
  void childRemoved();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AddTabLater(QObject* child);
  bool HasTab(const QMdiSubWindow* child) const;

  CTabBar* m_pTabBar = nullptr;
  QPointer<QWidget> m_pViewport;  // the parent of the area's children
};
