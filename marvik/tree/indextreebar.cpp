#include "marvik/tree/indextreebar.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/localtime.h"
#include "marvik/res/images.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/uithread.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreeview.h"
#include "marvik/tree/refreshtimer.h"
#include "marvik/tree/treebarhost.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>
#include <utility>

namespace {

bool ShiftDown() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

bool IsPlainEscape(const QKeyEvent& key) { return key.key() == Qt::Key_Escape && key.modifiers() == Qt::NoModifier; }

// Groups remembered in the loader's item table and made in the shown model, node by node.
class CModelTarget final : public CIndexTreeBuilder::ITarget {
 public:
  CModelTarget(CArchiveLoader& loader, CIndexTreeModel& model) : m_loader(loader), m_model(model) {}
  using ITarget::AddLeaf;
  int FindGroup(const std::string& key) override {
    return m_loader.HasItem(key) == 0 ? static_cast<int>(m_loader.GetItem(key)) : -1;
  }
  int AddGroup(int parent, const std::string& label, const std::string& key) override {
    const int node = m_model.AddGroup(parent, label);
    m_loader.SetItem(key, static_cast<std::uintptr_t>(node));
    return node;
  }
  void AddLeaf(int parent, std::string_view title) override { m_model.AddArticle(parent, std::string(title)); }

 private:
  CArchiveLoader& m_loader;
  CIndexTreeModel& m_model;
};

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

// The page image with a dot in its upper right corner: an article new since the last load.
QIcon NewArticleIcon() {
  QIcon icon;
  for (const int image : {res::kTreeImagePage, res::kTreeImageSelectedPage}) {
    QPixmap pixmap = res::TreeImage(image);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0xE0, 0x40, 0x10));
    const qreal size = pixmap.width() / pixmap.devicePixelRatio();
    painter.drawEllipse(QRectF(size * 0.5, 0.5, size * 0.5 - 1, size * 0.5 - 1));
    painter.end();
    icon.addPixmap(pixmap, image == res::kTreeImagePage ? QIcon::Normal : QIcon::Selected);
  }
  return icon;
}

}  // namespace

CIndexTreeBar::CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent)
    : QDockWidget(parent),
      m_pHost(host),
      m_pSettings(settings),
      m_pTree(new CIndexTreeView),
      m_pFilter(new QLineEdit),
      m_pFilterRow(new QWidget),
      m_pUnreadOnly(new QCheckBox(QStringLiteral("未読のみ"))),
      m_refresher(store, settings, this) {
  setObjectName(QString::number(res::IDC_TREEBAR));
  setWindowTitle(QStringLiteral("Orvantis"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  setContextMenuPolicy(Qt::PreventContextMenu);  // a right click on the bar does nothing

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pTree->setObjectName(QString::number(res::IDC_TREEBAR_TREE));
  m_pTree->setAccessibleName(QStringLiteral("Orvantis の記事"));
  m_pTree->setHeaderHidden(true);
  m_pTree->setUniformRowHeights(true);
  m_pTree->setRootIsDecorated(true);
  m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pTree, &QWidget::customContextMenuRequested, this, &CIndexTreeBar::HandleContextMenu);
  m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTree->installEventFilter(this);
  m_pTree->viewport()->installEventFilter(this);
  auto* filterLayout = new QHBoxLayout(m_pFilterRow);
  filterLayout->setContentsMargins(0, 0, 0, 0);
  m_pFilter->setObjectName(QString::number(res::IDC_TREEBAR_FILTER));
  m_pFilter->setAccessibleName(QStringLiteral("絞り込み"));
  m_pFilter->setPlaceholderText(QStringLiteral("絞り込み"));
  m_pFilter->setClearButtonEnabled(true);
  m_pFilter->installEventFilter(this);
  filterLayout->addWidget(m_pFilter);
  m_pUnreadOnly->setObjectName(QString::number(res::IDC_TREEBAR_UNREAD_ONLY));
  m_pUnreadOnly->setAccessibleName(QStringLiteral("未読のみ"));
  m_pUnreadOnly->setToolTip(QStringLiteral("未読の記事だけを表示します"));
  filterLayout->addWidget(m_pUnreadOnly);
  layout->addWidget(m_pFilterRow);
  layout->addWidget(m_pTree);
  setWidget(client);
  connect(m_pFilter, &QLineEdit::textEdited, this, &CIndexTreeBar::HandleFilterEdited);
  connect(m_pFilter, &QLineEdit::returnPressed, this, &CIndexTreeBar::OpenFirstMatch);
  connect(m_pUnreadOnly, &QCheckBox::toggled, this, &CIndexTreeBar::HandleUnreadOnlyToggled);
  connect(m_pTree, &QTreeView::doubleClicked, this, &CIndexTreeBar::HandleDoubleClick);
}

CIndexTreeBar::~CIndexTreeBar() { Shutdown(); }

int CIndexTreeBar::Initialize() {
  QIcon articleIcon(res::TreeImage(res::kTreeImagePage));
  articleIcon.addPixmap(res::TreeImage(res::kTreeImageSelectedPage), QIcon::Selected);
  m_pModel = new CIndexTreeModel(QIcon(res::TreeImage(res::kTreeImageFolder)), articleIcon, this);
  m_refresher.SetNewestFirst(m_pSettings->GetNewestFirst());
  m_pModel->SetArticleLookup([this](const std::string& title, std::string& source, std::int64_t& time) {
    CIndexStore* store = GetLoader()->GetStore();
    const int index = store->FindIndex(title);
    const std::optional<CArticle> article = index < 0 ? std::nullopt : store->GetArticle(index);
    if (!article || article->Title() != title) return false;  // gone, or the store changed meanwhile
    source.assign(article->Source());
    time = article->GetTime();
    return true;
  });
  m_pModel->SetNewArticleIcon(NewArticleIcon());
  m_pTree->setModel(m_pModel);
  if (m_isRead) {
    // Each change is told to the refresher too, whose rebuilds keep the articles' flags.
    m_pMarks = std::make_unique<CTreeReadMarks>(
        m_pModel, [this](const std::string& title) { return GetLoader()->GetUrl(title); }, m_isRead,
        [this](const std::string& url, bool read) {
          m_setRead(url, read);
          m_refresher.NoteMark(url, read);
        });
    m_refresher.SetReadLookup(m_isRead);
    if (m_takeReadSnapshot) m_refresher.SetReadSnapshots(m_takeReadSnapshot);
  }
  connect(m_pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CIndexTreeBar::HandleSelectionChanged);
  m_refresher.Start(m_strIndexUrl);
  m_pRefreshTimer = new CRefreshTimer(
      m_pSettings, [this] { return IsLoading(); }, [this] { TimedReload(); }, this);
  m_pRefreshTimer->Apply();
  return 0;
}

void CIndexTreeBar::HoldFirstLoad(std::chrono::milliseconds limit) { m_refresher.HoldFirstLoad(limit); }

void CIndexTreeBar::ReleaseFirstLoad() { m_refresher.ReleaseFirstLoad(); }

int CIndexTreeBar::SetIndexUrl(const std::string& url) {
  m_strIndexUrl = url;
  return 0;
}

int CIndexTreeBar::SetViewMode(int mode) {
  m_refresher.SetViewMode(mode);
  return 0;
}

int CIndexTreeBar::GetViewMode() { return m_refresher.ViewMode(); }

QTreeView* CIndexTreeBar::GetTreeCtrl() { return m_pTree; }

CArchiveLoader* CIndexTreeBar::GetLoader() { return m_refresher.Loader(); }

int CIndexTreeBar::Reload() {
  m_refresher.Reload(m_pSettings->GetZelURL());
  return 0;
}

void CIndexTreeBar::TimedReload() {
  m_refresher.TimedReload(m_pSettings->GetZelURL(), m_pSettings->GetRefreshKeepsRange());
}

void CIndexTreeBar::ApplyRefreshSettings() {
  if (m_pRefreshTimer != nullptr) m_pRefreshTimer->Apply();
}

int CIndexTreeBar::SelectDateRange() {
  CDateRangeDlg dialog(window());
  GetLoader()->GetRange(dialog.m_timeFrom, dialog.m_timeTo);
  if (dialog.DoModal() != QDialog::Accepted) return 0;
  m_refresher.LoadRange(dialog.m_nAction != 0, dialog.m_timeFrom, dialog.m_timeTo);
  return 0;
}

int CIndexTreeBar::RebuildTree(int mode) {
  m_refresher.Rebuild(mode);
  return 0;
}

void CIndexTreeBar::ShowStatusText(const char* text) { m_pHost->ShowStatusText(text); }

void CIndexTreeBar::ShowProgress(int done, int total) { m_pHost->ShowProgress(done, total); }

void CIndexTreeBar::ShowCancellable(bool cancellable) { m_pHost->ShowLoadCancel(cancellable); }

void CIndexTreeBar::RunOnUiThread(const std::function<void()>& step) { res::RunOnUiThread(step); }

void CIndexTreeBar::ShowContent(CIndexTreeContent& content) {
  m_bRebuilding = true;
  m_pTree->setUpdatesEnabled(false);
  SwapKeepingState(content);
  if (m_pMarks) m_pMarks->Forget();
  m_pTree->setUpdatesEnabled(true);
  m_bRebuilding = false;
  Q_EMIT treeRebuilt();
  if (m_bOpenFirstWhenShown && m_pModel->GetContent().options == m_refresher.OptionsGeneration()) OpenFirstMatch();
}

// A filtered tree shows every group expanded; the full tree gets back what the reader left,
// and after a filter what the reader left before it.
void CIndexTreeBar::SwapKeepingState(CIndexTreeContent& content) {
  const bool wasFiltered = m_pModel->GetContent().filtered;
  CTreeViewState state;
  if (wasFiltered && !content.filtered) {
    state = m_stateBeforeFilter;
  } else {
    state.Capture(*m_pTree, *m_pModel);
    if (!wasFiltered && content.filtered) m_stateBeforeFilter = state;
  }
  m_pModel->SwapContent(content);
  if (m_pModel->GetContent().filtered) CTreeViewState::ExpandGroups(*m_pTree, *m_pModel);
  state.Restore(*m_pTree, *m_pModel, !m_pModel->GetContent().filtered);
}

void CIndexTreeBar::FocusFilter() {
  if (!isVisible()) show();
  m_pFilter->setFocus(Qt::ShortcutFocusReason);
  m_pFilter->selectAll();
}

void CIndexTreeBar::SetNewestFirst(bool newestFirst) { m_refresher.SetNewestFirst(newestFirst); }

void CIndexTreeBar::HandleUnreadOnlyToggled(bool unreadOnly) { m_refresher.SetUnreadOnly(unreadOnly); }

void CIndexTreeBar::HandleFilterEdited(const QString& text) {
  m_bOpenFirstWhenShown = false;
  m_refresher.SetFilter(res::ToCp932(text));
}

// Opens the first article of the filtered tree in the current tab; when the tree for the text
// typed is still being built, as soon as it is shown.
void CIndexTreeBar::OpenFirstMatch() {
  const CIndexTreeContent& content = m_pModel->GetContent();
  m_bOpenFirstWhenShown = content.options != m_refresher.OptionsGeneration();
  if (m_bOpenFirstWhenShown) return;
  const int leaf = content.FirstLeaf();
  if (leaf == CIndexTreeContent::kRoot) return;
  m_bRebuilding = true;  // selecting it must not open it a second time
  m_pTree->setCurrentIndex(m_pModel->IndexOf(leaf));
  m_bRebuilding = false;
  OpenItem(std::string(content.BytesOf(leaf)), true);
}

// Esc in a filter box with text clears it (and the filter) rather than stopping the page; Enter
// stays the box's. Both are claimed before the window's shortcuts see them; Esc in an empty box
// stops the page as anywhere else.
bool CIndexTreeBar::HandleFilterKey(QEvent* event) {
  const auto* key = static_cast<QKeyEvent*>(event);
  const bool plain = key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier;
  const bool clears = key->key() == Qt::Key_Escape && !m_pFilter->text().isEmpty();
  const bool ours = plain && (clears || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter);
  if (!ours) return false;
  if (event->type() == QEvent::ShortcutOverride) {
    event->accept();
    return true;
  }
  if (key->key() != Qt::Key_Escape) return false;
  m_bOpenFirstWhenShown = false;
  m_pFilter->clear();
  m_refresher.SetFilter(std::string());
  return true;
}

int CIndexTreeBar::InsertArticle(int mode, CArticle* article, int parent) {
  if (article == nullptr) return -1;
  CIndexTreeBuilder rules(m_pSettings->GetDateFormat());
  CModelTarget target(*GetLoader(), *m_pModel);
  if (m_pMarks) m_pMarks->ForgetInserted();
  return rules.Insert(mode, *article, parent, target) ? 0 : -1;
}

void CIndexTreeBar::OpenSelected(QTreeView* tree, bool shift) {
  const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
  const QModelIndex item = selected.isEmpty() ? tree->currentIndex() : selected.first();
  if (!item.isValid()) return;
  OpenItem(item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString(), !shift);
}

int CIndexTreeBar::OpenItem(const std::string& title, bool sameTab) {
  const std::string url = GetLoader()->GetUrl(title);
  if (url.empty()) return -1;
  if (!sameTab) m_pHost->NewTab();
  ITabNavigator* view = m_pHost->ActiveNavigator();
  if (view == nullptr) {
    m_pHost->NewTab();
    view = m_pHost->ActiveNavigator();
  }
  if (view == nullptr) return -1;
  view->SetLinkTitle(res::FromCp932(title));
  view->Navigate2(res::FromCp932(url));
  MarkArticle(url, true);
  return 0;
}

bool CIndexTreeBar::OpenNextArticle(bool unreadOnly) {
  const QModelIndex next = NextArticle(*m_pModel, m_pTree->currentIndex(), unreadOnly);
  if (!next.isValid()) return false;
  m_bSelectingNext = true;
  m_pTree->setCurrentIndex(next);
  m_bSelectingNext = false;
  m_pTree->scrollTo(next);
  OpenItem(next.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString(), true);
  return true;
}

// A middle click opens the article in a new tab behind the current one.
int CIndexTreeBar::OpenItemBehind(const std::string& title) {
  const std::string url = GetLoader()->GetUrl(title);
  if (url.empty()) return -1;
  ITabNavigator* view = m_pHost->OpenBackgroundNavigator();
  if (view == nullptr) return -1;
  view->SetLinkTitle(res::FromCp932(title));
  view->Navigate2(res::FromCp932(url));
  MarkArticle(url, true);
  return 0;
}

// The marks are asked through the member, so that a replaced port takes over at once.
void CIndexTreeBar::SetReadMarks(IReadMarks* marks) {
  m_pReadMarks = marks;
  if (marks == nullptr) {
    m_isRead = nullptr;
    m_setRead = nullptr;
    m_takeReadSnapshot = nullptr;
    return;
  }
  m_isRead = [this](const std::string& url) { return m_pReadMarks->IsRead(url); };
  m_setRead = [this](const std::string& url, bool read) { m_pReadMarks->SetRead(url, read); };
  m_takeReadSnapshot = [this] { return m_pReadMarks->Snapshot(); };
}

bool CIndexTreeBar::MarkArticle(const std::string& url, bool read) {
  return m_pMarks != nullptr && GetLoader() != nullptr && m_pMarks->Mark(url, read);
}

int CIndexTreeBar::MarkSelected(bool read) {
  const QModelIndex item = m_pTree->currentIndex();
  if (m_pMarks == nullptr || !item.isValid() || m_pModel->hasChildren(item)) return 0;
  return m_pMarks->MarkBelow(item, read);
}

int CIndexTreeBar::MarkSelectedGroup() {
  QModelIndex item = m_pTree->currentIndex();
  if (item.isValid() && !m_pModel->hasChildren(item)) item = item.parent();
  if (m_pMarks == nullptr || !item.isValid()) return 0;
  return m_pMarks->MarkBelow(item, true);
}

int CIndexTreeBar::MarkAll() { return m_pMarks != nullptr ? m_pMarks->MarkBelow(QModelIndex(), true) : 0; }

// Only an item that becomes selected opens: a change that merely deselects names none (the
// selected item would be taken from the current one and opened again).
void CIndexTreeBar::HandleSelectionChanged(const QItemSelection& selected) {
  if (selected.isEmpty() || m_bRebuilding || m_bSelectingNext) return;
  if (m_pSettings->GetOpenMode() == 0) OpenSelected(m_pTree, ShiftDown());
}

// The item under the click becomes current without opening it: the menu's commands act on it.
void CIndexTreeBar::HandleContextMenu(const QPoint& at) {
  const QModelIndex item = m_pTree->indexAt(at);
  if (item.isValid() && item != m_pTree->currentIndex()) {
    m_bSelectingNext = true;
    m_pTree->setCurrentIndex(item);
    m_bSelectingNext = false;
  }
  Q_EMIT contextMenuRequested(m_pTree->viewport()->mapToGlobal(at));
}

void CIndexTreeBar::HandleDoubleClick() {
  if (m_pSettings->GetOpenMode() == 1) OpenSelected(m_pTree, ShiftDown());
}

// Esc in the tree while a date range load or the top page's download runs cancels it and opens
// nothing. It comes to the tree instead of the window's Stop shortcut, and stays taken for the
// key press that follows even if the load ends meanwhile. Without such a load Esc is a key as
// any. True when taken.
bool CIndexTreeBar::HandleCancelKey(QEvent& event) {
  const QEvent::Type type = event.type();
  if ((type != QEvent::ShortcutOverride && type != QEvent::KeyPress) ||
      !IsPlainEscape(static_cast<QKeyEvent&>(event))) {
    return false;
  }
  if (type == QEvent::ShortcutOverride) {
    m_bEscapeCancels = m_refresher.IsCancellable();
    if (m_bEscapeCancels) event.accept();
    return m_bEscapeCancels;
  }
  if (!std::exchange(m_bEscapeCancels, false) && !m_refresher.IsCancellable()) return false;
  CancelLoad();
  return true;
}

// Every key the tree gets opens the selected item before the tree acts on it, except Shift
// itself and the keys a dialog keeps for itself (Tab, Enter). Space (and Shift+Space) is the
// reader's key instead: it reads on in the open page, and the tree does not see it. Esc
// cancels a date range load while one runs (HandleCancelKey).
bool CIndexTreeBar::eventFilter(QObject* watched, QEvent* event) {
  // The middle button leaves the selection alone (selecting would open the item here too).
  const QEvent::Type type = event->type();
  if (watched == m_pFilter && (type == QEvent::ShortcutOverride || type == QEvent::KeyPress)) {
    if (HandleFilterKey(event)) return true;
    return QDockWidget::eventFilter(watched, event);
  }
  if (watched == m_pTree->viewport() &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
    if (type == QEvent::MouseButtonRelease) {
      const QModelIndex item = m_pTree->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (item.isValid()) OpenItemBehind(item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString());
    }
    return true;
  }
  if (watched == m_pTree && HandleCancelKey(*event)) return true;
  if (watched == m_pTree && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers others = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (key->key() == Qt::Key_Space && others == Qt::NoModifier) {
      m_pHost->ReadOn(key->modifiers().testFlag(Qt::ShiftModifier));
      return true;
    }
    switch (key->key()) {
      case Qt::Key_Shift:
      case Qt::Key_Tab:
      case Qt::Key_Backtab:
      case Qt::Key_Return:
      case Qt::Key_Enter: break;
      default: OpenSelected(m_pTree, key->modifiers().testFlag(Qt::ShiftModifier)); break;
    }
  }
  return QDockWidget::eventFilter(watched, event);
}

void CIndexTreeBar::Shutdown() {
  if (m_pRefreshTimer != nullptr) m_pRefreshTimer->Stop();
  m_refresher.Shutdown([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
