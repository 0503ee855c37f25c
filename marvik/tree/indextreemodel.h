#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The items of the index tree: group nodes and article leaves, in insertion order, never
// sorted. Each node keeps the bytes of its text (code page 932), so that a leaf finds its
// article exactly; the displayed text is converted when the view first asks for it, so a
// rebuild of many articles converts only what is shown. Nodes are plain values in one vector:
// a rebuild is a reset of the model, not thousands of item objects.
class CIndexTreeModel final : public QAbstractItemModel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CIndexTreeModel)

 public:
  static constexpr int kRoot = -1;  // the parent of the top-level nodes
  static constexpr int kBytesRole = Qt::UserRole;

  // A node keeps no text of its own: its bytes lie in the content's one text buffer, and only
  // a group has a list of children, so a leaf costs a few ints and its bytes.
  struct Node {
    std::uint32_t textAt = 0;  // where the bytes begin in Content::text
    std::uint32_t textSize = 0;
    int parent = kRoot;
    int row = 0;
    int children = -1;  // the node's list in Content::childLists; -1 while it has none
    bool group = false;
  };
  // The whole tree as a plain value: it can be filled on any thread, away from the model, and
  // then swapped in as one reset.
  struct Content {
    std::vector<Node> nodes;
    std::string text;  // the bytes of every node, back to back
    std::vector<int> topLevel;
    std::vector<std::vector<int>> childLists;
    // Appends a node as the last child of `parent` (kRoot: the top); returns its id.
    int Add(int parent, std::string_view bytes, bool group);
    std::string_view BytesOf(int node) const { return {text.data() + nodes[node].textAt, nodes[node].textSize}; }
    // Gives back the spare capacity of the buffers once the tree is complete.
    void Shrink();
  };

  CIndexTreeModel(QIcon groupIcon, QIcon articleIcon, QObject* parent);
  ~CIndexTreeModel() override;

  // Replaces the whole tree by `content` as one reset; `content` gets the old tree back, so the
  // caller chooses where it is freed.
  void SwapContent(Content& content);
  // Appends a group node or an article leaf as the last child of `parent`; returns its id.
  int AddGroup(int parent, const std::string& label);
  int AddArticle(int parent, const std::string& title);

  // The bytes of the node at `index` (empty for an invalid index).
  std::string Bytes(const QModelIndex& index) const;
  QModelIndex IndexOf(int node) const;
  int NodeCount() const { return static_cast<int>(m_content.nodes.size()); }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  int Add(int parent, const std::string& bytes, bool group);
  const std::vector<int>& ChildrenOf(int node) const {
    static const std::vector<int> kNone;
    if (node == kRoot) return m_content.topLevel;
    const int list = m_content.nodes[node].children;
    return list < 0 ? kNone : m_content.childLists[list];
  }
  int NodeOf(const QModelIndex& index) const { return index.isValid() ? static_cast<int>(index.internalId()) : kRoot; }

  QIcon m_groupIcon;
  QIcon m_articleIcon;
  Content m_content;
  // The displayed texts converted so far, by node: only what the view has asked for.
  mutable std::unordered_map<int, QString> m_shown;
};
