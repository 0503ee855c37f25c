#include "marvik/tree/indextreemodel.h"

#include "marvik/res/qcodepage.h"

CIndexTreeModel::CIndexTreeModel(QIcon groupIcon, QIcon articleIcon, QObject* parent)
    : QAbstractItemModel(parent), m_groupIcon(std::move(groupIcon)), m_articleIcon(std::move(articleIcon)) {}

CIndexTreeModel::~CIndexTreeModel() = default;

void CIndexTreeModel::BeginRebuild() {
  beginResetModel();
  m_bRebuilding = true;
  m_nodes.clear();
  m_topLevel.clear();
}

void CIndexTreeModel::EndRebuild() {
  m_bRebuilding = false;
  endResetModel();
}

int CIndexTreeModel::AddGroup(int parent, const std::string& label) { return Add(parent, label, true); }

int CIndexTreeModel::AddArticle(int parent, const std::string& title) { return Add(parent, title, false); }

int CIndexTreeModel::Add(int parent, const std::string& bytes, bool group) {
  const int id = static_cast<int>(m_nodes.size());
  std::vector<int>& siblings = parent == kRoot ? m_topLevel : m_nodes[parent].children;
  const int row = static_cast<int>(siblings.size());
  if (!m_bRebuilding) beginInsertRows(IndexOf(parent), row, row);
  Node node;
  node.bytes = bytes;
  node.parent = parent;
  node.row = row;
  node.group = group;
  m_nodes.push_back(std::move(node));
  // `siblings` may point into m_nodes, which just grew: look it up again.
  (parent == kRoot ? m_topLevel : m_nodes[parent].children).push_back(id);
  if (!m_bRebuilding) endInsertRows();
  return id;
}

std::string CIndexTreeModel::Bytes(const QModelIndex& index) const {
  const int node = NodeOf(index);
  return node == kRoot ? std::string() : m_nodes[node].bytes;
}

QModelIndex CIndexTreeModel::IndexOf(int node) const {
  if (node == kRoot) return {};
  return createIndex(m_nodes[node].row, 0, static_cast<quintptr>(node));
}

QModelIndex CIndexTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& children = ChildrenOf(NodeOf(parent));
  if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex CIndexTreeModel::parent(const QModelIndex& child) const {
  const int node = NodeOf(child);
  return node == kRoot ? QModelIndex() : IndexOf(m_nodes[node].parent);
}

int CIndexTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(ChildrenOf(NodeOf(parent)).size());
}

int CIndexTreeModel::columnCount(const QModelIndex&) const { return 1; }

// A group shows its expand button even while it has no leaves.
bool CIndexTreeModel::hasChildren(const QModelIndex& parent) const {
  const int node = NodeOf(parent);
  return node == kRoot ? !m_topLevel.empty() : m_nodes[node].group;
}

QVariant CIndexTreeModel::data(const QModelIndex& index, int role) const {
  const int id = NodeOf(index);
  if (id == kRoot) return {};
  const Node& node = m_nodes[id];
  switch (role) {
    case Qt::DisplayRole:
      if (!node.converted) {
        node.text = res::FromCp932(node.bytes);
        node.converted = true;
      }
      return node.text;
    case Qt::DecorationRole: return node.group ? m_groupIcon : m_articleIcon;
    case kBytesRole: return QByteArray::fromStdString(node.bytes);
    default: return {};
  }
}

Qt::ItemFlags CIndexTreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
