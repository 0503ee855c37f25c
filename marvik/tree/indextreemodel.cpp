/*
 * Answers Qt's item-view queries straight from one content value, with each model index carrying
 * its node's id as internal id, so that no item objects exist. A view walks down through index()
 * and rowCount(), back up through parent(), and reads texts, icons and fonts through data().
 * SwapContent() replaces every node at once, so an id or index taken before it must not be used
 * after it. The two read-mark methods instead change flags in place and then emit dataChanged,
 * which leaves ids and rows as they were.
 */
#include "marvik/tree/indextreemodel.h"

#include "marvik/platform/localtime.h"
#include "marvik/res/qcodepage.h"

#include <QFont>

CIndexTreeModel::CIndexTreeModel(QIcon groupIcon, QIcon articleIcon, QObject* parent)
    : QAbstractItemModel(parent), m_groupIcon(std::move(groupIcon)), m_articleIcon(std::move(articleIcon)) {}

CIndexTreeModel::~CIndexTreeModel() = default;

void CIndexTreeModel::SwapContent(Content& content) {
  beginResetModel();
  std::swap(m_content, content);
  // The labels are cached by node id, and the same id names another node in the new content. They
  // must go before endResetModel(), when views start asking again.
  m_shown.clear();
  endResetModel();
}

std::string CIndexTreeModel::Bytes(const QModelIndex& index) const {
  const int node = NodeOf(index);
  return node == kRoot ? std::string() : std::string(m_content.BytesOf(node));
}

// Takes the row stored in the node instead of searching its siblings, so a node's row must match
// its position in its parent's list.
QModelIndex CIndexTreeModel::IndexOf(int node) const {
  if (node == kRoot) return {};
  return createIndex(m_content.nodes[node].row, 0, static_cast<quintptr>(node));
}

QModelIndex CIndexTreeModel::index(int row, int column, const QModelIndex& parent) const {
  const std::vector<int>& children = ChildrenOf(NodeOf(parent));
  // An article has an empty child list, so any row below it is refused here too.
  if (column != 0 || row < 0 || row >= static_cast<int>(children.size())) return {};
  return createIndex(row, 0, static_cast<quintptr>(children[row]));
}

QModelIndex CIndexTreeModel::parent(const QModelIndex& child) const {
  const int node = NodeOf(child);
  // For a top-level node the parent is kRoot, which IndexOf() turns into the invalid index Qt
  // expects.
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

const QString& CIndexTreeModel::Label(int node) const {
  auto shown = m_shown.find(node);
  // Converts once per node. The returned reference survives later insertions, since an
  // unordered_map does not move its elements, but not the next SwapContent().
  if (shown == m_shown.end()) shown = m_shown.emplace(node, res::FromCp932(m_content.BytesOf(node))).first;
  return shown->second;
}

// A group's label is followed by one count, "label (12)": in a filtered tree (where each group
// counts its matches) the matches, otherwise its unread articles when it has any.
QString CIndexTreeModel::ShownText(int node) const {
  const Node& item = m_content.nodes[node];
  if (!item.group) return Label(node);
  // A match count of 0 is still shown, unlike an unread count of 0. With count 12 and unread 3 the
  // label ends in "(12)".
  if (item.count >= 0) return Label(node) + QStringLiteral(" (%1)").arg(item.count);
  if (item.unread > 0) return Label(node) + QStringLiteral(" (%1)").arg(item.unread);
  return Label(node);
}

QVariant CIndexTreeModel::data(const QModelIndex& index, int role) const {
  const int id = NodeOf(index);
  if (id == kRoot) return {};
  const Node& node = m_content.nodes[id];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return ShownText(id);  // a screen reader says what is shown
    case Qt::ToolTipRole: return node.group ? QVariant() : QVariant(ToolTip(id));
    case kLabelRole: return Label(id);
    case kReadRole: return node.read;
    case Qt::FontRole: {
      // An empty value leaves the view its own font, so only unread articles are bold.
      if (node.group || node.read) return {};
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    case Qt::DecorationRole:
      if (node.group) return m_groupIcon;
      return node.fresh && !m_newIcon.isNull() ? m_newIcon : m_articleIcon;
    case kBytesRole: {
      const std::string_view bytes = m_content.BytesOf(id);
      return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
    }
    default: return {};
  }
}

bool CIndexTreeModel::SetRead(int node, bool read) {
  if (node < 0 || node >= NodeCount()) return false;
  Node& leaf = m_content.nodes[node];
  // Leaving here when nothing changes keeps the groups' counts right: a second step for the same
  // article would count it twice.
  if (leaf.group || leaf.read == read) return false;
  leaf.read = read;
  const QModelIndex changed = IndexOf(node);
  Q_EMIT dataChanged(changed, changed, {Qt::FontRole, kReadRole});
  for (int group = leaf.parent; group != kRoot; group = m_content.nodes[group].parent) {
    // Every group above moves by one: marking an article read takes a source with 3 unread to 2
    // and the date above it from 7 to 6.
    m_content.nodes[group].unread += read ? -1 : 1;
    const QModelIndex label = IndexOf(group);
    Q_EMIT dataChanged(label, label, {Qt::DisplayRole, Qt::AccessibleTextRole});
  }
  return true;
}

Qt::ItemFlags CIndexTreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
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

std::vector<int> CIndexTreeModel::SetReadBelow(int node, bool read) {
  std::vector<int> changed;
  if (node != kRoot && (node < 0 || node >= NodeCount())) return changed;
  if (node != kRoot && !m_content.nodes[node].group) {
    if (SetRead(node, read)) changed.push_back(node);
    return changed;
  }
  std::vector<int> groups;  // groups below `node` whose articles changed
  // An explicit stack replaces recursion. Starting with kRoot works because its children are the
  // top-level nodes.
  std::vector<int> pending = {node};
  while (!pending.empty()) {
    const int group = pending.back();
    pending.pop_back();
    bool any = false;
    for (const int child : ChildrenOf(group)) {
      Node& item = m_content.nodes[child];
      if (item.group) {
        pending.push_back(child);
      } else if (item.read != read) {
        item.read = read;
        changed.push_back(child);
        any = true;
      }
    }
    if (any) groups.push_back(group);
  }
  if (changed.empty()) return changed;
  // One recount replaces a walk up from each changed article. It comes before the signals, as a
  // view may read the new counts while handling them.
  m_content.CountUnread();
  for (const int group : groups) {
    const int rows = static_cast<int>(ChildrenOf(group).size());
    // The range spans all the group's rows, changed or not. A listed group has at least one child,
    // so the last row is never -1.
    Q_EMIT dataChanged(index(0, 0, IndexOf(group)), index(rows - 1, 0, IndexOf(group)), {Qt::FontRole, kReadRole});
  }
  // Every group's label may show a new count.
  for (int id = 0; id < NodeCount(); ++id) {
    if (!m_content.nodes[id].group) continue;
    const QModelIndex label = IndexOf(id);
    Q_EMIT dataChanged(label, label, {Qt::DisplayRole, Qt::AccessibleTextRole});
  }
  return changed;
}
