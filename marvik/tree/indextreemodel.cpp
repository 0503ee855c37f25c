#include "marvik/tree/indextreemodel.h"

#include "marvik/platform/localtime.h"
#include "marvik/res/qcodepage.h"

CIndexTreeModel::CIndexTreeModel(QIcon groupIcon, QIcon articleIcon, QObject* parent)
    : QAbstractItemModel(parent), m_groupIcon(std::move(groupIcon)), m_articleIcon(std::move(articleIcon)) {}

CIndexTreeModel::~CIndexTreeModel() = default;

int CIndexTreeModel::AddGroup(int parent, const std::string& label) { return Add(parent, label, true); }

int CIndexTreeModel::AddArticle(int parent, const std::string& title) { return Add(parent, title, false); }

void CIndexTreeModel::SwapContent(Content& content) {
  beginResetModel();
  std::swap(m_content, content);
  m_shown.clear();
  endResetModel();
}

int CIndexTreeModel::Add(int parent, const std::string& bytes, bool group) {
  const int row = static_cast<int>(ChildrenOf(parent).size());
  beginInsertRows(IndexOf(parent), row, row);
  const int id = m_content.Add(parent, bytes, group);
  endInsertRows();
  return id;
}

std::string CIndexTreeModel::Bytes(const QModelIndex& index) const {
  const int node = NodeOf(index);
  return node == kRoot ? std::string() : std::string(m_content.BytesOf(node));
}

QModelIndex CIndexTreeModel::IndexOf(int node) const {
  if (node == kRoot) return {};
  return createIndex(m_content.nodes[node].row, 0, static_cast<quintptr>(node));
}

QModelIndex CIndexTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& children = ChildrenOf(NodeOf(parent));
  if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex CIndexTreeModel::parent(const QModelIndex& child) const {
  const int node = NodeOf(child);
  return node == kRoot ? QModelIndex() : IndexOf(m_content.nodes[node].parent);
}

int CIndexTreeModel::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) return 0;
  return static_cast<int>(ChildrenOf(NodeOf(parent)).size());
}

int CIndexTreeModel::columnCount(const QModelIndex&) const { return 1; }

// A group shows its expand button even while it has no leaves.
bool CIndexTreeModel::hasChildren(const QModelIndex& parent) const {
  const int node = NodeOf(parent);
  return node == kRoot ? !m_content.topLevel.empty() : m_content.nodes[node].group;
}

QVariant CIndexTreeModel::data(const QModelIndex& index, int role) const {
  const int id = NodeOf(index);
  if (id == kRoot) return {};
  const Node& node = m_content.nodes[id];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return Shown(id);  // a screen reader says what is shown
    case Qt::ToolTipRole: return node.group ? QVariant() : QVariant(ToolTip(id));
    case Qt::DecorationRole: return node.group ? m_groupIcon : m_articleIcon;
    case kBytesRole: {
      const std::string_view bytes = m_content.BytesOf(id);
      return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    default: return {};
  }
}

Qt::ItemFlags CIndexTreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// A group's label is followed by its count of matches when the tree is filtered.
const QString& CIndexTreeModel::Shown(int node) const {
  auto shown = m_shown.find(node);
  if (shown == m_shown.end()) {
    QString text = res::FromCp932(m_content.BytesOf(node));
    const int count = m_content.nodes[node].count;
    if (count >= 0) text += QStringLiteral(" (%1)").arg(count);
    shown = m_shown.emplace(node, std::move(text)).first;
  }
  return shown->second;
}

// The whole title (the tree's width often cuts it), the source and the date, one a line.
QString CIndexTreeModel::ToolTip(int node) const {
  const std::string title(m_content.BytesOf(node));
  QStringList lines{res::FromCp932(title)};
  std::string source;
  std::int64_t time = 0;
  if (m_lookup && m_lookup(title, source, time)) {
    if (!source.empty()) lines << res::FromCp932(source);
    if (time != 0) lines << QString::fromStdString(marvik::FormatLocalTime(time, "%Y/%m/%d %H:%M"));
  }
  return lines.join(QLatin1Char('\n'));
}
