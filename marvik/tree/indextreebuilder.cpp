#include "marvik/tree/indextreebuilder.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"

#include <algorithm>

void CIndexTreeBuilder::AddLeaf(int parent, const CArticle& article) {
  const int node = m_content.Add(parent, article.Title(), false);
  if (m_bKeepTimes) TimeOf(node) = article.GetTime();
  FlagLeaf(node, article);
}

void CIndexTreeBuilder::Build(int mode, const CArchiveLoader& loader, const CTreeBuildOptions& options) {
  const int count = loader.GetCount();
  // Leaves plus a margin for the groups (two levels of them by date and source).
  m_content.nodes.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / 8 + 16);
  // Lent articles, not copies: one lock per batch instead of a copy under a lock per article.
  // Placing keeps nothing of the article and calls neither the store nor the loader.
  m_bKeepTimes = options.newestFirst;
  if (m_bKeepTimes) m_times.reserve(m_content.nodes.capacity());
  const CTreeFilter& filter = options.filter;
  const bool unreadOnly = options.unreadOnly && m_isRead;
  // The cache answers for every article walked, shown or not, so that it keeps them all.
  if (m_pFlagCache != nullptr) {
    m_pFlagCache->BeginWalk(m_isRead, m_isNew);
    m_bWalking = true;
    m_content.places.assign(static_cast<size_t>(count), -1);
  }
  struct WalkEnd {
    CIndexTreeBuilder& builder;
    ~WalkEnd() { builder.EndWalk(); }
  } walkEnd{*this};
  if (filter.IsEmpty() && !unreadOnly) {
    loader.ForEachArticle([&](const CArticle& article) {
      TakeFlags(article);
      Place(mode, article, CIndexTreeContent::kRoot);
    });
  } else {
    // An article that cannot be opened (no title), does not match or is read (when only unread
    // ones are shown) makes no group either.
    loader.ForEachArticle([&](const CArticle& article) {
      TakeFlags(article);
      if (article.Title().empty()) return;
      if (!filter.IsEmpty() && !filter.Matches(article.Title(), article.Source())) return;
      if (unreadOnly && IsRead(article)) return;
      Place(mode, article, CIndexTreeContent::kRoot);
    });
    // Only unread articles: the unread counts are the counts of what is shown. A typed filter
    // counts its matches.
    if (!filter.IsEmpty()) {
      CountLeaves();
      m_content.filtered = true;
    }
  }
  EndWalk();
  if (options.newestFirst) OrderNewestFirst(mode);
  m_times = {};
  m_content.Shrink();
}

bool CIndexTreeBuilder::Place(int mode, const CArticle& article, int parent) {
  const int node = GroupNode(mode, article, parent);
  const std::string_view title = article.Title();
  if (title.empty()) return false;  // the group stays, even empty
  if (mode == VIEW_BY_DATE_SOURCE) return Place(VIEW_SOURCE_IN_DATE, article, node);
  AddLeaf(node, article);
  return true;
}

marvik::CTime& CIndexTreeBuilder::TimeOf(int node) {
  if (m_times.size() <= static_cast<size_t>(node)) m_times.resize(static_cast<size_t>(node) + 1, 0);
  return m_times[static_cast<size_t>(node)];
}

// Each group counts the leaves below it, at any depth.
void CIndexTreeBuilder::CountLeaves() {
  std::vector<CIndexTreeContent::Node>& nodes = m_content.nodes;
  for (CIndexTreeContent::Node& node : nodes) {
    if (node.group) node.count = 0;
  }
  for (const CIndexTreeContent::Node& node : nodes) {
    if (node.group) continue;
    for (int parent = node.parent; parent != CIndexTreeContent::kRoot; parent = nodes[parent].parent) {
      ++nodes[parent].count;
    }
  }
}

// Articles by time, newest first, those without a time last; the date groups likewise, by their
// newest article. Source groups keep their order: by source, only the articles inside move.
void CIndexTreeBuilder::OrderNewestFirst(int mode) {
  const std::vector<CIndexTreeContent::Node>& nodes = m_content.nodes;
  m_times.resize(nodes.size(), 0);
  for (int node = 0; node < static_cast<int>(nodes.size()); ++node) {
    if (nodes[node].group) continue;
    for (int parent = nodes[node].parent; parent != CIndexTreeContent::kRoot; parent = nodes[parent].parent) {
      m_times[parent] = std::max(m_times[parent], m_times[node]);
    }
  }
  if (mode != VIEW_BY_SOURCE) OrderList(m_content.topLevel);
  for (std::vector<int>& list : m_content.childLists) {
    if (!list.empty() && !nodes[list.front()].group) OrderList(list);
  }
}

void CIndexTreeBuilder::OrderList(std::vector<int>& list) {
  std::stable_sort(list.begin(), list.end(), [this](int left, int right) {
    const marvik::CTime a = m_times[left];
    const marvik::CTime b = m_times[right];
    if ((a == 0) != (b == 0)) return b == 0;  // a timed node before an untimed one
    return a > b;
  });
  for (size_t row = 0; row < list.size(); ++row) m_content.nodes[list[row]].row = static_cast<int>(row);
}

// With a cache: its answer for the article the walk visits now, and the article's place.
void CIndexTreeBuilder::TakeFlags(const CArticle& article) {
  if (m_pFlagCache == nullptr) return;
  m_nFlags = m_pFlagCache->Next(article.Url());
  m_nPlace = m_pFlagCache->LastPlace();
  // The store may have grown since the walk began: it visits the articles added meanwhile.
  if (static_cast<size_t>(m_nPlace) >= m_content.places.size()) m_content.places.resize(m_nPlace + 1, -1);
}

// Once: the cache keeps what the walk saw, and the content its addresses.
void CIndexTreeBuilder::EndWalk() {
  if (!m_bWalking) return;
  m_bWalking = false;
  m_pFlagCache->EndWalk();
  m_content.addresses = m_pFlagCache->Addresses();
  m_content.places.resize(static_cast<size_t>(m_content.addresses->Size()), -1);
}

bool CIndexTreeBuilder::IsRead(const CArticle& article) {
  if (m_pFlagCache != nullptr) return (m_nFlags & CArticleFlagCache::kRead) != 0;
  m_url.assign(article.Url());
  return m_isRead(m_url);
}

// The leaf's flags; with read state each group above an unread leaf counts it (the groups of
// a leaf are made before it, so the counts are complete once the walk ends).
void CIndexTreeBuilder::FlagLeaf(int node, const CArticle& article) {
  std::vector<CIndexTreeContent::Node>& nodes = m_content.nodes;
  CIndexTreeContent::Node& leaf = nodes[node];
  if (m_pFlagCache != nullptr) {
    leaf.read = (m_nFlags & CArticleFlagCache::kRead) != 0;
    leaf.fresh = (m_nFlags & CArticleFlagCache::kFresh) != 0;
    m_content.places[m_nPlace] = node;
  } else if (m_isRead || m_isNew) {
    m_url.assign(article.Url());
    if (m_isRead) leaf.read = m_isRead(m_url);
    if (m_isNew) leaf.fresh = m_isNew(m_url);
  }
  if (!m_isRead || leaf.read) return;
  for (int parent = leaf.parent; parent != CIndexTreeContent::kRoot; parent = nodes[parent].parent) {
    ++nodes[parent].unread;
  }
}

// The group of the article's label under `parent`, made when its key is new. A key names one
// group whatever its parent.
int CIndexTreeBuilder::GroupNode(int mode, const CArticle& article, int parent) {
  const GroupName name = NameOf(mode, article);
  LastGroup* last = mode >= 0 && mode < 4 ? &m_lastGroup[mode] : nullptr;
  if (last != nullptr && last->node >= 0 && last->parent == parent && last->key == name.key) return last->node;
  const auto found = m_groups.find(name.key);
  int node;
  if (found != m_groups.end()) {
    node = found->second;
  } else {
    node = m_content.Add(parent, name.label, true);
    m_groups.emplace(name.key, node);
  }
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
