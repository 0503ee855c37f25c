#pragma once

#include <QModelIndex>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class CIndexTreeModel;

// The read marks of the tree's articles: it records a change through the state that keeps the
// marks and shows it in the model in place (the row's weight, the groups' counts), without a
// rebuild. Articles are found by address through the index of addresses that the build of the
// shown tree made with it (on the worker); a tree without one (built without read state) gets
// an index of its own, made on the UI thread when first needed.
class CTreeReadMarks final {
 public:
  using IsRead = std::function<bool(const std::string& url)>;
  using SetRead = std::function<void(const std::string& url, bool read)>;
  // The address of an article by its stored title (code page 932 bytes); "" when unknown.
  using UrlOf = std::function<std::string(const std::string& title)>;

  CTreeReadMarks(CIndexTreeModel* model, UrlOf urlOf, IsRead isRead, SetRead setRead);

  // Answers the rebuilds: safe from any thread as the state's own look-up is.
  const IsRead& Lookup() const { return m_isRead; }
  // The tree was refilled: the build's index serves it, or one is made when next needed.
  void Forget();
  // Marks the articles at `url` read or unread; false when the tree lists none (nothing is
  // recorded then: an address that no article has is no article).
  bool Mark(const std::string& url, bool read);
  // Marks every article at or below `node` (invalid: the whole tree); returns how many changed.
  int MarkBelow(const QModelIndex& node, bool read);

 private:
  void MakeIndex();
  void NodesAt(const std::string& url, std::vector<int>& nodes);

  CIndexTreeModel* m_pModel;
  UrlOf m_urlOf;
  IsRead m_isRead;
  SetRead m_setRead;
  std::unordered_multimap<std::string, int> m_nodes;  // address to article node
  bool m_bIndexed = false;
};
