/*
 * Builds the flat tree by appending nodes whose parent and child links are indexes into shared
 * vectors, then follows those links to find the first article and to sum the unread counts.
 */
#include "marvik/tree/indextreecontent.h"

int CIndexTreeContent::Add(int parent, std::string_view bytes, bool group) {
  const int id = static_cast<int>(nodes.size());
  if (parent != kRoot && nodes[parent].children < 0) {
    nodes[parent].children = static_cast<int>(childLists.size());
    childLists.emplace_back();
  }
  // Taken only after childLists has grown: emplace_back may move the lists, which would leave an
  // earlier reference dangling.
  std::vector<int>& siblings = parent == kRoot ? topLevel : childLists[nodes[parent].children];
  Node node;
  node.textAt = static_cast<std::uint32_t>(text.size());
  node.textSize = static_cast<std::uint32_t>(bytes.size());
  node.parent = parent;
  node.row = static_cast<int>(siblings.size());
  node.group = group;
  text.append(bytes);
  nodes.push_back(node);
  siblings.push_back(id);
  return id;
}

void CIndexTreeContent::Shrink() {
  nodes.shrink_to_fit();
  text.shrink_to_fit();
  topLevel.shrink_to_fit();
  places.shrink_to_fit();
  for (std::vector<int>& children : childLists) children.shrink_to_fit();
  childLists.shrink_to_fit();
}

int CIndexTreeContent::FirstLeaf(int below) const {
  for (const int child : ChildrenOf(below)) {
    if (!nodes[child].group) return child;
    const int leaf = FirstLeaf(child);
    // An empty group yields kRoot, so the search goes on with the next sibling.
    if (leaf != kRoot) return leaf;
  }
  return kRoot;
}

void CIndexTreeContent::CountUnread() {
  // Groups restart from zero so that a repeated count does not add to the last one.
  for (Node& node : nodes) {
    if (node.group) node.unread = 0;
  }
  for (size_t i = nodes.size(); i-- > 0;) {
    const Node& node = nodes[i];
    if (node.parent == kRoot) continue;
    nodes[node.parent].unread += node.group ? node.unread : (node.read ? 0 : 1);
  }
}
