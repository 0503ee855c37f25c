#pragma once

#include "marvik/tree/indextreecontent.h"

#include <string>
#include <unordered_set>

class CIndexTreeModel;
class QTreeView;

// What a reader has made of the tree: the groups expanded, the article selected and the row at
// the top. Nodes are named by their texts from the top down (a rebuild makes new node ids), so
// the state carries over to a new content wherever the same groups and articles are still there.
class CTreeViewState {
 public:
  void Capture(const QTreeView& view, const CIndexTreeModel& model);
  // Expands the groups (unless `expand` is false), selects the article and scrolls to the top
  // row, as far as they exist in the model's content.
  void Restore(QTreeView& view, const CIndexTreeModel& model, bool expand) const;
  // Expands every group of the model's content.
  static void ExpandGroups(QTreeView& view, const CIndexTreeModel& model);

 private:
  static std::string PathOf(const CIndexTreeContent& content, int node);
  // An article by its title, which is unique in the store, so that it is found in any view; a
  // group by its path.
  static std::string NameOf(const CIndexTreeContent& content, int node);

  std::unordered_set<std::string> m_expanded;
  std::string m_selected;  // NameOf the selected node; empty: none
  std::string m_top;
};
