#include "marvik/tree/treekeys.h"

#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/treebarhost.h"
#include "marvik/tree/treeopener.h"
#include "marvik/tree/treerefresher.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <utility>

namespace {

bool IsPlainEscape(const QKeyEvent& key) { return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier; }

}  // namespace

CTreeKeys::CTreeKeys(QTreeView* tree, CTreeOpener* opener, CTreeRefresher* refresher, ITreeBarHost* host,
                     QObject* parent)
    : QObject(parent), m_pTree(tree), m_pOpener(opener), m_pRefresher(refresher), m_pHost(host) {
  m_pTree->installEventFilter(this);
  m_pTree->viewport()->installEventFilter(this);
}

bool CTreeKeys::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pTree->viewport() && HandleMiddleButton(*event)) return true;
  if (watched == m_pTree && (HandleCancelKey(*event) || HandleKeyPress(*event))) return true;
  return QObject::eventFilter(watched, event);
}

bool CTreeKeys::HandleMiddleButton(QEvent& event) {
  const QEvent::Type type = event.type();
  if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick) ||
      static_cast<QMouseEvent&>(event).button() != Qt::MiddleButton) {
    return false;
  }
  if (type == QEvent::MouseButtonRelease) {
    const QModelIndex item = m_pTree->indexAt(static_cast<QMouseEvent&>(event).position().toPoint());
    if (item.isValid()) m_pOpener->OpenItemBehind(item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString());
  }
  return true;
}

// Esc comes to the tree instead of the window's Stop shortcut while a load can be cancelled,
// and stays taken for the key press that follows even if the load ends meanwhile; it cancels
// the load and opens nothing. Without such a load Esc is a key as any. True when taken.
bool CTreeKeys::HandleCancelKey(QEvent& event) {
  const QEvent::Type type = event.type();
  if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
      !IsPlainEscape(static_cast<QKeyEvent&>(event))) {
    return false;
  }
  if (type == QEvent::ShortcutOverride) {
    m_bEscapeCancels = m_pRefresher->IsCancellable();
    if (m_bEscapeCancels) event.accept();
    return m_bEscapeCancels;
  }
  if (!std::exchange(m_bEscapeCancels, false) && !m_pRefresher->IsCancellable()) return false;
  m_pRefresher->CancelLoad();
  return true;
}

// Space reads on and is taken; any other key but Shift, Tab and Enter opens the selected item
// and goes on to the tree.
bool CTreeKeys::HandleKeyPress(QEvent& event) {
  if (event.type() != QEvent::KeyPress) return false;
  const auto& key = static_cast<QKeyEvent&>(event);
  const Qt::KeyboardModifiers others = key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
  if (key.key() == Qt::Key_Space && others == Qt::NoModifier) {
    m_pHost->ReadOn(key.modifiers().testFlag(Qt::ShiftModifier));
    return true;
  }
  switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter: break;
    default: m_pOpener->OpenSelected(key.modifiers().testFlag(Qt::ShiftModifier)); break;
  }
  return false;
}
