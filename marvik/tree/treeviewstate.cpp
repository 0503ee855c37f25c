#include "marvik/tree/treeviewstate.h"

#include "marvik/tree/indextreemodel.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <string_view>
#include <unordered_map>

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
  // The paths of the groups, by node; a group's path is its parent's and its own text. Only
  // groups get one: a tree of a million articles has a few thousand groups.
  std::unordered_map<int, std::string> paths;
  QModelIndex selected;
  QModelIndex top;
  // An article's name is its title, a group's starts with the separator: leaves are compared
  // only while an article's name is still sought.
  const auto names = [](const std::string& name) { return !name.empty() && name.front() != kSeparator; };
  bool seekSelected = names(m_selected);
  bool seekTop = names(m_top);
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    const CIndexTreeContent::Node& item = content.nodes[node];
    if (!item.group) {
      if (!seekSelected && !seekTop) continue;
      const std::string_view bytes = content.BytesOf(node);
      if (seekSelected && m_selected == bytes) {
        selected = model.IndexOf(node);
        seekSelected = false;
      }
      if (seekTop && m_top == bytes) {
        top = model.IndexOf(node);
        seekTop = false;
      }
      continue;
    }
    std::string path = item.parent == CIndexTreeContent::kRoot ? std::string() : paths[item.parent];
    path += kSeparator;
    path += content.BytesOf(node);
    if (!selected.isValid() && path == m_selected) selected = model.IndexOf(node);
    if (!top.isValid() && path == m_top) top = model.IndexOf(node);
    if (expand && m_expanded.count(path) != 0) view.expand(model.IndexOf(node));
    paths.emplace(node, std::move(path));
  }
  if (selected.isValid()) view.selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
  if (top.isValid()) view.scrollTo(top, QAbstractItemView::PositionAtTop);
}
