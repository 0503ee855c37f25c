#include "marvik/tree/indextreebuilder.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"

#include <cstdint>
#include <type_traits>

// The builder's own content and group table, as a target the rules call directly (final: no
// virtual call per article).
class CIndexTreeBuilder::COwnTarget final : public ITarget {
 public:
  explicit COwnTarget(CIndexTreeBuilder& builder) : m_builder(builder) {}
  int FindGroup(const std::string& key) override {
    const auto found = m_builder.m_groups.find(key);
    return found == m_builder.m_groups.end() ? -1 : found->second;
  }
  int AddGroup(int parent, const std::string& label, const std::string& key) override {
    const int node = m_builder.m_content.Add(parent, label, true);
    m_builder.m_groups.emplace(key, node);
    return node;
  }
  void AddLeaf(int parent, std::string_view title) override { m_builder.m_content.Add(parent, title, false); }

 private:
  CIndexTreeBuilder& m_builder;
};

void CIndexTreeBuilder::Build(int mode, const CArchiveLoader& loader) {
  const int count = loader.GetCount();
  // Leaves plus a margin for the groups (two levels of them by date and source).
  m_content.nodes.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / 8 + 16);
  // Lent articles, not copies: one lock per batch instead of a copy under a lock per article.
  // Placing keeps nothing of the article and calls neither the store nor the loader.
  COwnTarget own(*this);
  loader.ForEachArticle([&](const CArticle& article) { Place(mode, article, CIndexTreeContent::kRoot, own); });
  if (m_isRead) m_content.CountUnread();
  m_content.Shrink();
}

void CIndexTreeBuilder::StoreGroups(CArchiveLoader& loader) const {
  loader.ClearItems();
  for (const auto& [key, node] : m_groups) loader.SetItem(key, static_cast<std::uintptr_t>(node));
}

bool CIndexTreeBuilder::Insert(int mode, const CArticle& article, int parent, ITarget& target) {
  return Place(mode, article, parent, target);
}

template <class Target>
bool CIndexTreeBuilder::Place(int mode, const CArticle& article, int parent, Target& target) {
  const int node = GroupNode(mode, article, parent, target);
  const std::string_view title = article.Title();
  if (title.empty()) return false;  // the group stays, even empty
  if (mode == VIEW_BY_DATE_SOURCE) return Place(VIEW_SOURCE_IN_DATE, article, node, target);
  target.AddLeaf(node, title);
  if constexpr (std::is_same_v<Target, COwnTarget>) FlagLeaf(m_content.nodes.back(), article);
  return true;
}

void CIndexTreeBuilder::FlagLeaf(CIndexTreeContent::Node& leaf, const CArticle& article) {
  if (!m_isRead && !m_isNew) return;
  m_url.assign(article.Url());
  if (m_isRead) leaf.read = m_isRead(m_url);
  if (m_isNew) leaf.fresh = m_isNew(m_url);
}

// The group of the article's label under `parent`, made when its key is new. As in the loader's
// table, a key names one group whatever its parent.
template <class Target>
int CIndexTreeBuilder::GroupNode(int mode, const CArticle& article, int parent, Target& target) {
  const GroupName name = NameOf(mode, article);
  LastGroup* last = mode >= 0 && mode < 4 ? &m_lastGroup[mode] : nullptr;
  if (last != nullptr && last->node >= 0 && last->parent == parent && last->key == name.key) return last->node;
  int node = target.FindGroup(name.key);
  if (node < 0) node = target.AddGroup(parent, name.label, name.key);
  if (last != nullptr) {
    last->key = name.key;
    last->parent = parent;
    last->node = node;
  }
  return node;
}

CIndexTreeBuilder::GroupName CIndexTreeBuilder::NameOf(int mode, const CArticle& article) {
  static const std::string kNone;
  switch (mode) {
    case VIEW_BY_DATE:
    case VIEW_BY_DATE_SOURCE: {
      const std::string& label = DateLabel(article.GetTime());
      return {label, label};
    }
    case VIEW_BY_SOURCE:
      m_source.assign(article.Source());
      return {m_source, m_source};
    case VIEW_SOURCE_IN_DATE:
      m_source.assign(article.Source());
      m_key.assign(article.Date());
      m_key.append(m_source);
      return {m_source, m_key};
    default: return {kNone, kNone};
  }
}

const std::string& CIndexTreeBuilder::DateLabel(marvik::CTime time) {
  if (!m_bHasLastLabel || time != m_lastLabelTime) {
    m_lastLabel = marvik::FormatLocalTime(time, m_strDateFormat);
    m_lastLabelTime = time;
    m_bHasLastLabel = true;
  }
  return m_lastLabel;
}
