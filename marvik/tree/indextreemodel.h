#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <string>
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

  struct Node {
    std::string bytes;
    int parent = kRoot;
    int row = 0;
    bool group = false;
    std::vector<int> children;
    mutable QString text;  // converted on first display
    mutable bool converted = false;
  };
  // The whole tree as a plain value: it can be filled on any thread, away from the model, and
  // then swapped in as one reset.
  struct Content {
    std::vector<Node> nodes;
    std::vector<int> topLevel;
    // Appends a node as the last child of `parent` (kRoot: the top); returns its id.
    int Add(int parent, std::string bytes, bool group);
    std::vector<int>& ChildrenOf(int node) { return node == kRoot ? topLevel : nodes[node].children; }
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
    return node == kRoot ? m_content.topLevel : m_content.nodes[node].children;
  }
  int NodeOf(const QModelIndex& index) const { return index.isValid() ? static_cast<int>(index.internalId()) : kRoot; }

  QIcon m_groupIcon;
  QIcon m_articleIcon;
  Content m_content;
};
