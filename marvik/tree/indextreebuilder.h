#pragma once

#include "marvik/platform/localtime.h"
#include "marvik/tree/indextreemodel.h"

#include <string>
#include <unordered_map>

class CArchiveLoader;
class CArticle;

// Fills the content of the index tree for one view from a loader's articles, apart from any
// model, so that it can run on the worker: only the loader (whose calls are thread-safe) is
// read. Groups are found through a table of its own, key to node, with the same keys and the
// same sharing as the loader's item table, which StoreGroups then fills.
class CIndexTreeBuilder final {
 public:
  explicit CIndexTreeBuilder(std::string dateFormat) : m_strDateFormat(std::move(dateFormat)) {}

  // Places every article the loader gives, in store order, in `mode` (CIndexTreeBar::ViewMode).
  void Build(int mode, const CArchiveLoader& loader);
  // Empties the loader's item table and stores each group made, under its key.
  void StoreGroups(CArchiveLoader& loader) const;
  CIndexTreeModel::Content& Content() { return m_content; }

  // The label of an article's group in `mode` and the key the group is found by (the date label,
  // the source, or for the source inside a date the heading's key followed by the source).
  // Both stay valid until the next call.
  struct GroupName {
    const std::string& label;
    const std::string& key;
  };
  GroupName NameOf(int mode, const CArticle& article);

 private:
  void Insert(int mode, const CArticle& article, int parent);
  int GroupNode(int mode, const CArticle& article, int parent);
  const std::string& DateLabel(marvik::CTime time);

  std::string m_strDateFormat;
  CIndexTreeModel::Content m_content;
  std::unordered_map<std::string, int> m_groups;
  // Consecutive articles mostly share their group: the last one found, per mode, spares the
  // table look-up.
  struct LastGroup {
    std::string key;
    int parent = CIndexTreeModel::kRoot;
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
