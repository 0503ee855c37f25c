#pragma once

#include <QObject>
#include <functional>
#include <string>

class CAppSettings;
class CIndexTreeModel;
class ITreeBarHost;
class QItemSelection;
class QModelIndex;
class QTreeView;

// Opens the index tree's articles in browser tabs: the selected one when the selection changes
// or on a double click (as the OpenMode setting says), the next one, the first match of the
// filter, or one by its title. An article is tied to its item only by its title, whose URL the
// loader finds. Selections that the bar makes itself open nothing.
class CTreeOpener final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTreeOpener)

 public:
  // The URL of the article whose stored title is `title`; "" when none.
  using UrlOf = std::function<std::string(const std::string& title)>;
  // An article at `url` was opened.
  using Opened = std::function<void(const std::string& url)>;
  CTreeOpener(ITreeBarHost* host, const CAppSettings* settings, QTreeView* tree, UrlOf urlOf, Opened opened,
              QObject* parent);

  // The tree has its model: selection changes open from now on.
  void SetModel(CIndexTreeModel* model);
  // Opens the article whose stored title is `title` (code page 932 bytes): 0 when a navigation
  // started, -1 when no article has that title (or its URL is empty).
  int OpenItem(const std::string& title, bool sameTab);
  // The same in a new tab behind the current one.
  int OpenItemBehind(const std::string& title);
  // Opens the selected item; `shift` asks for a new tab.
  void OpenSelected(bool shift);
  // Selects the article after the selected one in the tree's order (the first one without a
  // selection; past the last, the first again) and opens it in the current tab. False when
  // there is no other article. With `unreadOnly`, read articles are passed over.
  bool OpenNextArticle(bool unreadOnly);
  // Makes `item` current without opening it.
  void SelectQuietly(const QModelIndex& item);
  // While a new content is swapped in, selection changes open nothing.
  void SetSwapping(bool swapping) { m_bQuiet = swapping; }

  // Enter in the filter box: opens the first article of the filtered tree in the current tab;
  // when the tree for the options of `generation` (the options' count now) is still being
  // built, as soon as it is shown (ContentShown).
  void OpenFirstMatch(int generation);
  // The filter changed: a first match asked for before is no longer wanted.
  void ForgetFirstMatch() { m_bOpenFirstWhenShown = false; }
  // A new content is shown.
  void ContentShown(int generation);

 private:
  void HandleSelectionChanged(const QItemSelection& selected);
  void HandleDoubleClick();
  int Navigate(const std::string& title, const std::string& url, bool background);

  ITreeBarHost* m_pHost;
  const CAppSettings* m_pSettings;
  QTreeView* m_pTree;
  CIndexTreeModel* m_pModel = nullptr;
  UrlOf m_urlOf;
  Opened m_opened;
  bool m_bQuiet = false;  // the bar selects: the selection change opens nothing
  bool m_bOpenFirstWhenShown = false;  // Enter came before the filtered tree
};
