#include "marvik/tree/indextreebuilder.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/tree/indextreebar.h"

#include <cstdint>

void CIndexTreeBuilder::Build(int mode, const CArchiveLoader& loader) {
  const int count = loader.GetCount();
  // Leaves plus a margin for the groups (two levels of them by date and source).
  m_content.nodes.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / 8 + 16);
  // Lent articles, not copies: one lock per batch instead of a copy under a lock per article.
  // Insert keeps nothing of the article and calls neither the store nor the loader.
  loader.ForEachArticle([&](const CArticle& article) { Insert(mode, article, CIndexTreeModel::kRoot); });
  m_content.Shrink();
}

void CIndexTreeBuilder::StoreGroups(CArchiveLoader& loader) const {
  loader.ClearItems();
  for (const auto& [key, node] : m_groups) loader.SetItem(key, static_cast<std::uintptr_t>(node));
}

void CIndexTreeBuilder::Insert(int mode, const CArticle& article, int parent) {
  const int node = GroupNode(mode, article, parent);
  const std::string_view title = article.Title();
  if (title.empty()) return;  // the group stays, even empty
  if (mode == CIndexTreeBar::VIEW_BY_DATE_SOURCE) {
    Insert(CIndexTreeBar::VIEW_SOURCE_IN_DATE, article, node);
    return;
  }
  m_content.Add(node, title, false);
}

// The group of the article's label under `parent`, made when its key is new. As in the loader's
// table, a key names one group whatever its parent.
int CIndexTreeBuilder::GroupNode(int mode, const CArticle& article, int parent) {
  const GroupName name = NameOf(mode, article);
  const std::string* const key = &name.key;
  const std::string* const label = &name.label;
  LastGroup* last = mode >= 0 && mode < 4 ? &m_lastGroup[mode] : nullptr;
  if (last != nullptr && last->node >= 0 && last->parent == parent && last->key == *key) return last->node;
  int node;
  if (const auto found = m_groups.find(*key); found != m_groups.end()) {
    node = found->second;
  } else {
    node = m_content.Add(parent, *label, true);
    m_groups.emplace(*key, node);
  }
  if (last != nullptr) {
    last->key = *key;
    last->parent = parent;
    last->node = node;
  }
  return node;
}

CIndexTreeBuilder::GroupName CIndexTreeBuilder::NameOf(int mode, const CArticle& article) {
  static const std::string kNone;
  switch (mode) {
    case CIndexTreeBar::VIEW_BY_DATE:
    case CIndexTreeBar::VIEW_BY_DATE_SOURCE: {
      const std::string& label = DateLabel(article.GetTime());
      return {label, label};
    }
    case CIndexTreeBar::VIEW_BY_SOURCE:
      m_source.assign(article.Source());
      return {m_source, m_source};
    case CIndexTreeBar::VIEW_SOURCE_IN_DATE:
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
