#include "marvik/tree/treeviewstate.h"

#include "marvik/tree/indextreemodel.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <vector>

namespace {

constexpr char kSeparator = '\x1f';  // never part of a title or label

}  // namespace

std::string CTreeViewState::PathOf(const CIndexTreeContent& content, int node) {
  std::string path;
  for (; node != CIndexTreeContent::kRoot; node = content.nodes[node].parent) {
    path.insert(0, content.BytesOf(node));
    path.insert(path.begin(), kSeparator);
  }
  return path;
}

std::string CTreeViewState::NameOf(const CIndexTreeContent& content, int node) {
  return content.nodes[node].group ? PathOf(content, node) : std::string(content.BytesOf(node));
}

void CTreeViewState::ExpandGroups(QTreeView& view, const CIndexTreeModel& model) {
  const CIndexTreeContent& content = model.GetContent();
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    if (content.nodes[node].group) view.expand(model.IndexOf(node));
  }
}

void CTreeViewState::Capture(const QTreeView& view, const CIndexTreeModel& model) {
  const CIndexTreeContent& content = model.GetContent();
  m_expanded.clear();
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    if (content.nodes[node].group && view.isExpanded(model.IndexOf(node))) m_expanded.insert(PathOf(content, node));
  }
  const QModelIndex current = view.selectionModel() != nullptr && view.selectionModel()->hasSelection()
                                  ? view.selectionModel()->currentIndex()
                                  : QModelIndex();
  m_selected = current.isValid() ? NameOf(content, static_cast<int>(current.internalId())) : std::string();
  const QModelIndex top = view.indexAt(QPoint(1, 1));
  m_top = top.isValid() ? NameOf(content, static_cast<int>(top.internalId())) : std::string();
}

void CTreeViewState::Restore(QTreeView& view, const CIndexTreeModel& model, bool expand) const {
  const CIndexTreeContent& content = model.GetContent();
  // The paths of the groups, by node; a node's path is its parent's and its own text.
  std::vector<std::string> paths(content.nodes.size());
  QModelIndex selected;
  QModelIndex top;
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    const CIndexTreeContent::Node& item = content.nodes[node];
    const std::string_view bytes = content.BytesOf(node);
    const std::string& parentPath = item.parent == CIndexTreeContent::kRoot ? std::string() : paths[item.parent];
    const auto isAt = [&](const std::string& name) {
      if (!item.group) return name == bytes;
      const std::string& path = name;
      return path.size() == parentPath.size() + 1 + bytes.size() && path.compare(0, parentPath.size(), parentPath) == 0 &&
             path.compare(parentPath.size() + 1, bytes.size(), bytes) == 0;
    };
    if (!m_selected.empty() && !selected.isValid() && isAt(m_selected)) selected = model.IndexOf(node);
    if (!m_top.empty() && !top.isValid() && isAt(m_top)) top = model.IndexOf(node);
    if (!item.group) continue;
    paths[node] = parentPath;
    paths[node] += kSeparator;
    paths[node] += bytes;
    if (expand && m_expanded.count(paths[node]) != 0) view.expand(model.IndexOf(node));
  }
  if (selected.isValid()) view.selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
  if (top.isValid()) view.scrollTo(top, QAbstractItemView::PositionAtTop);
}
