#pragma once

#include <QTreeView>

// The index tree's view: one item stays selected once one is, as in a tree control with single
// selection. Qt's single selection lets a Ctrl+click (or Ctrl+Space) deselect the selected item,
// and the tree bar would take that change of selection for a new one.
class CIndexTreeView final : public QTreeView {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CIndexTreeView)

 public:
  using QTreeView::QTreeView;

 protected:
  QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                       const QEvent* event = nullptr) const override;
};
