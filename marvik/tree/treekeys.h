#pragma once

#include <QObject>

class CTreeOpener;
class CTreeRefresher;
class ITreeBarHost;
class QTreeView;

// The index tree's keys and its middle button. Every key the tree gets opens the selected item
// before the tree acts on it, except Shift itself and the keys a dialog keeps for itself (Tab,
// Enter). Space (and Shift+Space) is the reader's key instead: it reads on in the open page, and
// the tree does not see it. Esc cancels a date range load or the top page's download while one
// runs. A middle click opens the article under it in a new tab behind the current one, and
// leaves the selection alone (selecting would open the item too).
class CTreeKeys final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTreeKeys)

 public:
  // Watches `tree` and its viewport.
  CTreeKeys(QTreeView* tree, CTreeOpener* opener, CTreeRefresher* refresher, ITreeBarHost* host, QObject* parent);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool HandleMiddleButton(QEvent& event);
  bool HandleCancelKey(QEvent& event);
  bool HandleKeyPress(QEvent& event);

  QTreeView* m_pTree;
  CTreeOpener* m_pOpener;
  CTreeRefresher* m_pRefresher;
  ITreeBarHost* m_pHost;
  bool m_bEscapeCancels = false;  // the tree took Esc from the shortcuts to cancel a load
};
