#include "marvik/tree/treeopener.h"

#include "marvik/res/qcodepage.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/treebarhost.h"

#include <QGuiApplication>
#include <QTreeView>
#include <utility>

namespace {

bool ShiftDown() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

std::string BytesOf(const QModelIndex& item) {
  return item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString();
}

// The node after `node` in the tree's order, depth first: its first child, else the next
// sibling of it or of its nearest ancestor that has one. Invalid past the last node.
QModelIndex NextInOrder(const QAbstractItemModel& model, QModelIndex node) {
  if (model.rowCount(node) > 0) return model.index(0, 0, node);
  while (node.isValid()) {
    const QModelIndex sibling = node.siblingAtRow(node.row() + 1);
    if (sibling.isValid()) return sibling;
    node = node.parent();
  }
  return {};
}

// The first article (a node without children) after `from`, going on from the top once past
// the end; invalid when there is none other than `from`. With `unreadOnly` read ones are passed.
QModelIndex NextArticle(const QAbstractItemModel& model, const QModelIndex& from, bool unreadOnly) {
  QModelIndex node = from;
  bool wrapped = !from.isValid();
  for (;;) {
    node = NextInOrder(model, node);
    if (!node.isValid()) {
      if (wrapped) return {};
      wrapped = true;
      node = NextInOrder(model, QModelIndex());
      if (!node.isValid()) return {};
    }
    if (node == from) return {};
    if (model.hasChildren(node)) continue;
    if (!unreadOnly || !node.data(CIndexTreeModel::kReadRole).toBool()) return node;
  }
}

}  // namespace

CTreeOpener::CTreeOpener(ITreeBarHost* host, const CAppSettings* settings, QTreeView* tree, UrlOf urlOf,
                         Opened opened, QObject* parent)
    : QObject(parent),
      m_pHost(host),
      m_pSettings(settings),
      m_pTree(tree),
      m_urlOf(std::move(urlOf)),
      m_opened(std::move(opened)) {
  connect(m_pTree, &QTreeView::doubleClicked, this, &CTreeOpener::HandleDoubleClick);
}

void CTreeOpener::SetModel(CIndexTreeModel* model) {
  m_pModel = model;
  connect(m_pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CTreeOpener::HandleSelectionChanged);
}

void CTreeOpener::OpenSelected(bool shift) {
  const QModelIndexList selected = m_pTree->selectionModel()->selectedIndexes();
  const QModelIndex item = selected.isEmpty() ? m_pTree->currentIndex() : selected.first();
  if (!item.isValid()) return;
  OpenItem(BytesOf(item), !shift);
}

int CTreeOpener::OpenItem(const std::string& title, bool sameTab) {
  const std::string url = m_urlOf(title);
  if (url.empty()) return -1;
  if (!sameTab) m_pHost->NewTab();
  return Navigate(title, url, false);
}

// A middle click opens the article in a new tab behind the current one.
int CTreeOpener::OpenItemBehind(const std::string& title) {
  const std::string url = m_urlOf(title);
  if (url.empty()) return -1;
  return Navigate(title, url, true);
}

// The active tab (a new one when none is open), or a new tab behind it.
int CTreeOpener::Navigate(const std::string& title, const std::string& url, bool background) {
  ITabNavigator* view = background ? m_pHost->OpenBackgroundNavigator() : m_pHost->ActiveNavigator();
  if (view == nullptr && !background) {
    m_pHost->NewTab();
    view = m_pHost->ActiveNavigator();
  }
  if (view == nullptr) return -1;
  view->SetLinkTitle(res::FromCp932(title));
  view->Navigate2(res::FromCp932(url));
  m_opened(url);
  return 0;
}

bool CTreeOpener::OpenNextArticle(bool unreadOnly) {
  const QModelIndex next = NextArticle(*m_pModel, m_pTree->currentIndex(), unreadOnly);
  if (!next.isValid()) return false;
  SelectQuietly(next);
  m_pTree->scrollTo(next);
  OpenItem(BytesOf(next), true);
  return true;
}

void CTreeOpener::SelectQuietly(const QModelIndex& item) {
  const bool quiet = std::exchange(m_bQuiet, true);
  m_pTree->setCurrentIndex(item);
  m_bQuiet = quiet;
}

void CTreeOpener::OpenFirstMatch(int generation) {
  const CIndexTreeContent& content = m_pModel->GetContent();
  m_bOpenFirstWhenShown = content.options != generation;
  if (m_bOpenFirstWhenShown) return;
  const int leaf = content.FirstLeaf();
  if (leaf == CIndexTreeContent::kRoot) return;
  SelectQuietly(m_pModel->IndexOf(leaf));  // selecting it must not open it a second time
  OpenItem(std::string(content.BytesOf(leaf)), true);
}

void CTreeOpener::ContentShown(int generation) {
  if (m_bOpenFirstWhenShown && m_pModel->GetContent().options == generation) OpenFirstMatch(generation);
}

// Only an item that becomes selected opens: a change that merely deselects names none (the
// selected item would be taken from the current one and opened again).
void CTreeOpener::HandleSelectionChanged(const QItemSelection& selected) {
  if (selected.isEmpty() || m_bQuiet) return;
  if (m_pSettings->GetOpenMode() == 0) OpenSelected(ShiftDown());
}

void CTreeOpener::HandleDoubleClick() {
  if (m_pSettings->GetOpenMode() == 1) OpenSelected(ShiftDown());
}
