/*
 * Takes the selection command QTreeView works out and replaces one that carries Deselect by
 * NoUpdate, passing the others through unchanged.
 */
#include "marvik/tree/indextreeview.h"

QItemSelectionModel::SelectionFlags CIndexTreeView::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
  const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
  if (flags.testFlag(QItemSelectionModel::Deselect)) return QItemSelectionModel::NoUpdate;
  return flags;
}
