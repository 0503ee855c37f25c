#pragma once

#include "marvik/tree/indextreecontent.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The items of the index tree (CIndexTreeContent) as a Qt model. The displayed text is converted
// from a node's bytes when the view first asks for it, so a rebuild of many articles converts
// only what is shown; a rebuild is a reset of the model with a new content. A group shows one
// count after its label: in a filtered tree its matches, otherwise its unread articles (none
// when all are read).
class CIndexTreeModel final : public QAbstractItemModel {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CIndexTreeModel)

 public:
  static constexpr int kRoot = CIndexTreeContent::kRoot;  // the parent of the top-level nodes
  static constexpr int kBytesRole = Qt::UserRole;
  // The node's own text, converted from its bytes: a group's label without the count shown after
  // it. The kept tree state names groups by the same bytes.
  static constexpr int kLabelRole = Qt::UserRole + 1;
  // True for an article already read.
  static constexpr int kReadRole = Qt::UserRole + 2;

  using Node = CIndexTreeContent::Node;
  using Content = CIndexTreeContent;

  CIndexTreeModel(QIcon groupIcon, QIcon articleIcon, QObject* parent);
  // The icon of an article new since the previous load of its page.
  void SetNewArticleIcon(QIcon icon) { m_newIcon = std::move(icon); }
  ~CIndexTreeModel() override;

  // Replaces the whole tree by `content` as one reset; `content` gets the old tree back, so the
  // caller chooses where it is freed.
  void SwapContent(Content& content);

  // Marks the article `node` read or unread in place: its row and its groups' counts change,
  // nothing is rebuilt. False when the node is no article or already so.
  bool SetRead(int node, bool read);
  // Marks every article below `node` (kRoot: the whole tree; an article: itself) read or unread
  // in place, with one change signal per group; returns the articles that changed.
  std::vector<int> SetReadBelow(int node, bool read);
  const Content& GetContent() const { return m_content; }

  // The bytes of the node at `index` (empty for an invalid index).
  std::string Bytes(const QModelIndex& index) const;
  QModelIndex IndexOf(int node) const;
  int NodeCount() const { return static_cast<int>(m_content.nodes.size()); }
  // Finds the source and the time of the article titled `title` (code page 932 bytes) for its
  // tooltip; false when there is none.
  using ArticleLookup = std::function<bool(const std::string& title, std::string& source, std::int64_t& time)>;
  void SetArticleLookup(ArticleLookup lookup) { m_lookup = std::move(lookup); }

  QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

 private:
  const QString& Label(int node) const;
  QString ShownText(int node) const;
  const std::vector<int>& ChildrenOf(int node) const { return m_content.ChildrenOf(node); }
  QString ToolTip(int node) const;
  int NodeOf(const QModelIndex& index) const { return index.isValid() ? static_cast<int>(index.internalId()) : kRoot; }

  QIcon m_groupIcon;
  QIcon m_articleIcon;
  QIcon m_newIcon;
  Content m_content;
  ArticleLookup m_lookup;
  // The labels converted so far, by node: only what the view has asked for.
  mutable std::unordered_map<int, QString> m_shown;
};
