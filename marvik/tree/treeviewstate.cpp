#include "marvik/tree/treeviewstate.h"

#include "marvik/tree/indextreemodel.h"

#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <string_view>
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

namespace {

// An article's name is its title; a group's path starts with the separator.
bool NamesArticle(const std::string& name) { return !name.empty() && name.front() != kSeparator; }
bool NamesGroup(const std::string& name) { return !name.empty() && name.front() == kSeparator; }

}  // namespace

// One pass over the nodes in their order, which reads them one after another (a million
// articles lie in a few tens of MB) and reaches every parent before its children. Only groups
// get a path, kept by the group's place among the groups (found by a binary search, since
// they come in ascending order); articles are compared only while an article is sought.
void CTreeViewState::Restore(QTreeView& view, const CIndexTreeModel& model, bool expand) const {
  const bool expands = expand && !m_expanded.empty();
  const bool seeksGroups = expands || NamesGroup(m_selected) || NamesGroup(m_top);
  bool seeksSelected = NamesArticle(m_selected);
  bool seeksTop = NamesArticle(m_top);
  if (!seeksGroups && !seeksSelected && !seeksTop) return;
  const CIndexTreeContent& content = model.GetContent();
  std::vector<int> groups;
  std::vector<std::string> paths;  // the paths of `groups`, in the same order
  QModelIndex selected;
  QModelIndex top;
  const auto match = [&](int node, std::string_view name) {
    if (!selected.isValid() && !m_selected.empty() && name == m_selected) selected = model.IndexOf(node);
    if (!top.isValid() && !m_top.empty() && name == m_top) top = model.IndexOf(node);
  };
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    const CIndexTreeContent::Node& item = content.nodes[node];
    if (!item.group) {
      if ((seeksSelected && !selected.isValid()) || (seeksTop && !top.isValid())) match(node, content.BytesOf(node));
      continue;
    }
    if (!seeksGroups) continue;
    std::string path;
    if (item.parent != CIndexTreeContent::kRoot) {
      path = paths[static_cast<size_t>(std::lower_bound(groups.begin(), groups.end(), item.parent) - groups.begin())];
    }
    path += kSeparator;
    path += content.BytesOf(node);
    match(node, path);
    if (expands && m_expanded.count(path) != 0) view.expand(model.IndexOf(node));
    groups.push_back(node);
    paths.push_back(std::move(path));
  }
  if (selected.isValid()) view.selectionModel()->setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
  if (top.isValid()) view.scrollTo(top, QAbstractItemView::PositionAtTop);
}
