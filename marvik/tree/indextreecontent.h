#pragma once

#include "marvik/tree/articleaddresses.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The whole index tree as a plain value: group nodes and article leaves in insertion order,
// never sorted. It can be filled on any thread, away from any model, and then shown as one
// reset. Each node keeps the bytes of its text (code page 932), so that a leaf finds its
// article exactly. Nodes are plain values in one vector: a rebuild is one value, not thousands
// of item objects.
struct CIndexTreeContent {
  static constexpr int kRoot = -1;  // the parent of the top-level nodes

  // A node keeps no text of its own: its bytes lie in the content's one text buffer, and only
  // a group has a list of children, so a leaf costs a few ints and its bytes.
  struct Node {
    std::uint32_t textAt = 0;  // where the bytes begin in text
    // The size and the three flags share one word (a million leaves: 4 MB less).
    std::uint32_t textSize : 29 = 0;
    bool group : 1 = false;
    bool read : 1 = false;   // an article already opened
    bool fresh : 1 = false;  // an article the previous load of the same page did not list
    int parent = kRoot;
    int row = 0;
    int children = -1;  // the node's list in childLists; -1 while it has none
    // A group's count of matching articles, shown after its label; -1 shows none.
    int count = -1;
    int unread = 0;  // a group's unread articles, its subgroups' included
  };

  std::vector<Node> nodes;
  std::string text;  // the bytes of every node, back to back
  std::vector<int> topLevel;
  std::vector<std::vector<int>> childLists;
  // Built with a filter: only matching articles, groups counting them.
  bool filtered = false;
  // The refresher's generation of the build options the content was built with.
  int options = 0;
  // Built with a flag cache: the addresses of the articles walked, by place in the walk, and the
  // leaf of each place (-1 for an article not shown), so that an address finds its leaves
  // without an index of its own.
  std::shared_ptr<const CArticleAddresses> addresses;
  std::vector<int> places;
  // The number of the last change of the marks the build took in (see CArticleFlagCache).
  std::uint64_t marksTaken = 0;

  // Calls `visit(leaf)` for each leaf of an article at `url`, through `addresses` (none without them).
  template <class Visit>
  void ForEachLeafAt(std::string_view url, const Visit& visit) const {
    if (!addresses) return;
    addresses->ForEachPlace(url, [&](int place) {
      const int leaf = static_cast<size_t>(place) < places.size() ? places[place] : -1;
      if (leaf >= 0) visit(leaf);
    });
  }

  // Appends a node as the last child of `parent` (kRoot: the top); returns its id.
  int Add(int parent, std::string_view bytes, bool group);
  std::string_view BytesOf(int node) const { return {text.data() + nodes[node].textAt, nodes[node].textSize}; }
  // The first leaf in the tree's order (depth first), or kRoot when there is none.
  int FirstLeaf(int below = kRoot) const;
  // The children of `node` (kRoot: the top-level nodes).
  const std::vector<int>& ChildrenOf(int node) const {
    static const std::vector<int> kNone;
    if (node == kRoot) return topLevel;
    const int list = nodes[node].children;
    return list < 0 ? kNone : childLists[list];
  }
  // Counts each group's unread articles from the leaves' read flags. Children come after their
  // parents in `nodes`, so one pass from the end reaches every group after all its children.
  void CountUnread();
  // Gives back the spare capacity of the buffers once the tree is complete.
  void Shrink();
};
