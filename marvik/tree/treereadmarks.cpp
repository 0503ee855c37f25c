/*
 * Turns a mark request into two updates, one through m_setRead and one in the model's rows. Mark
 * goes from an address to its nodes, records once, then updates the rows; MarkBelow has the model
 * change a subtree first and then records the leaves it reports. Both rely on node numbers of the
 * current content, so Forget has to follow a refill.
 */
#include "marvik/tree/treereadmarks.h"

#include "marvik/tree/indextreemodel.h"

CTreeReadMarks::CTreeReadMarks(CIndexTreeModel* model, UrlOf urlOf, IsRead isRead, SetRead setRead)
    : m_pModel(model), m_urlOf(std::move(urlOf)), m_isRead(std::move(isRead)), m_setRead(std::move(setRead)) {}

void CTreeReadMarks::Forget() {
  // Node numbers belong to the old content; entries kept here would make Mark change the wrong
  // rows.
  m_nodes.clear();
  m_bIndexed = false;
}

void CTreeReadMarks::MakeIndex() {
  const CIndexTreeContent& content = m_pModel->GetContent();
  m_nodes.reserve(content.nodes.size());
  for (int node = 0; node < static_cast<int>(content.nodes.size()); ++node) {
    if (content.nodes[node].group) continue;
    std::string url = m_urlOf(std::string(content.BytesOf(node)));
    if (!url.empty()) m_nodes.emplace(std::move(url), node);
  }
  m_bIndexed = true;
}

// The leaves of the shown tree at `url`.
void CTreeReadMarks::NodesAt(const std::string& url, std::vector<int>& nodes) {
  const CIndexTreeContent& content = m_pModel->GetContent();
  if (content.addresses) {
    content.ForEachLeafAt(url, [&](int leaf) { nodes.push_back(leaf); });
    return;
  }
  if (!m_bIndexed) MakeIndex();
  // Leaves may share an address: with nodes 4 and 9 at one url, both are appended, so Mark records
  // once and updates two rows.
  const auto [first, last] = m_nodes.equal_range(url);
  for (auto it = first; it != last; ++it) nodes.push_back(it->second);
}

bool CTreeReadMarks::Mark(const std::string& url, bool read) {
  if (url.empty()) return false;
  std::vector<int> nodes;
  NodesAt(url, nodes);
  if (nodes.empty()) return false;
  m_setRead(url, read);
  for (const int node : nodes) m_pModel->SetRead(node, read);
  return true;
}

int CTreeReadMarks::MarkBelow(const QModelIndex& node, bool read) {
  const int id = node.isValid() ? static_cast<int>(node.internalId()) : CIndexTreeModel::kRoot;
  const std::vector<int> changed = m_pModel->SetReadBelow(id, read);
  const CIndexTreeContent& content = m_pModel->GetContent();
  for (const int leaf : changed) m_setRead(m_urlOf(std::string(content.BytesOf(leaf))), read);
  return static_cast<int>(changed.size());
}
