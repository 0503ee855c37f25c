#pragma once

#include "marvik/platform/localtime.h"
#include "marvik/tree/articleflagcache.h"
#include "marvik/tree/indextreecontent.h"
#include "marvik/tree/treefilter.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CArchiveLoader;
class CArticle;

// Fills the content of the index tree for one view from a loader's articles, apart from any
// model, so that it can run on the worker: only the loader (whose calls are thread-safe) is
// read. Groups are found through a table of its own, key to node.
class CIndexTreeBuilder final {
 public:
  // The tree's arrangements: by date, by source, by date then source, and the source level
  // inside a date (the second level of VIEW_BY_DATE_SOURCE).
  enum ViewMode { VIEW_BY_DATE = 0, VIEW_BY_SOURCE = 1, VIEW_BY_DATE_SOURCE = 2, VIEW_SOURCE_IN_DATE = 3 };

  explicit CIndexTreeBuilder(std::string dateFormat) : m_strDateFormat(std::move(dateFormat)) {}

  // Answers a question about the article at an address (its URL, the identity that outlives
  // title changes); must be safe to call from the thread that builds.
  using UrlLookup = std::function<bool(const std::string& url)>;
  // Read state: whether the article has been read. Without it every article is unread.
  void SetReadLookup(UrlLookup isRead) { m_isRead = std::move(isRead); }
  // Whether the article is new since the previous load of its page. Without it none is.
  void SetNewLookup(UrlLookup isNew) { m_isNew = std::move(isNew); }
  // Takes the flags from `cache` where it holds them, and looks up only the rest (with the
  // look-ups above); the content then lists its leaves by place in the walk, with the walk's
  // addresses. The cache must outlive the build.
  void SetFlagCache(CArticleFlagCache* cache) { m_pFlagCache = cache; }

  // Places every article the loader gives, in store order, in `mode`. With a filter only the
  // matching articles are placed (a group is made for them only) and each group counts its
  // leaves; with unread only (and a read look-up) read articles are left out likewise; newest
  // first then orders the tree by time.
  void Build(int mode, const CArchiveLoader& loader, const CTreeBuildOptions& options = {});
  CIndexTreeContent& Content() { return m_content; }

  // The label of an article's group in `mode` and the key the group is found by (the date label,
  // the source, or for the source inside a date the heading's key followed by the source).
  // Both stay valid until the next call.
  struct GroupName {
    const std::string& label;
    const std::string& key;
  };
  GroupName NameOf(int mode, const CArticle& article);

 private:
  // Places one article below `parent` in `mode`: its group, made when missing, then its leaf.
  // False when the article has no title: no leaf then, though its group is made all the same.
  bool Place(int mode, const CArticle& article, int parent);
  int GroupNode(int mode, const CArticle& article, int parent);
  void AddLeaf(int parent, const CArticle& article);
  const std::string& DateLabel(marvik::CTime time);
  void CountLeaves();
  void OrderNewestFirst(int mode);
  void OrderList(std::vector<int>& list);
  marvik::CTime& TimeOf(int node);

  void FlagLeaf(int node, const CArticle& article);
  bool IsRead(const CArticle& article);
  void TakeFlags(const CArticle& article);
  void EndWalk();

  std::string m_strDateFormat;
  UrlLookup m_isRead;
  UrlLookup m_isNew;
  CArticleFlagCache* m_pFlagCache = nullptr;
  // The cache's answer for the article being placed, and its place in the walk.
  std::uint8_t m_nFlags = 0;
  int m_nPlace = -1;
  bool m_bWalking = false;  // between the cache's BeginWalk and EndWalk
  std::string m_url;  // the article's address for the look-ups, reused
  CIndexTreeContent m_content;
  // While the tree is to be ordered: each node's time (a group's is its newest leaf's), by node.
  bool m_bKeepTimes = false;
  std::vector<marvik::CTime> m_times;
  std::unordered_map<std::string, int> m_groups;
  // Consecutive articles mostly share their group: the last one found, per mode, spares the
  // table look-up.
  struct LastGroup {
    std::string key;
    int parent = CIndexTreeContent::kRoot;
    int node = -1;
  };
  LastGroup m_lastGroup[4];
  std::string m_key;     // the key being looked up, reused so that building it rarely allocates
  std::string m_source;  // the article's source as a group label, reused likewise
  // Articles of one heading share a time: the last date label is kept.
  marvik::CTime m_lastLabelTime = 0;
  std::string m_lastLabel;
  bool m_bHasLastLabel = false;
};
