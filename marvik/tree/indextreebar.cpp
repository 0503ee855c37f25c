#include "marvik/tree/indextreebar.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/localtime.h"
#include "marvik/res/images.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebuilder.h"
#include "marvik/tree/indextreemodel.h"
#include "marvik/tree/indextreeview.h"
#include "marvik/tree/treebarhost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>

namespace {

constexpr int kTreeControlId = 1000;
constexpr const char* kAnalysing = "解析中...";

bool ShiftDown() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

}  // namespace

CIndexTreeBar::CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent)
    : QDockWidget(parent), m_pHost(host), m_pStore(store), m_pSettings(settings), m_pTree(new CIndexTreeView) {
  setObjectName(QString::number(res::IDC_TREEBAR));
  setWindowTitle(QStringLiteral("Orvantis"));
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  setContextMenuPolicy(Qt::PreventContextMenu);  // a right click on the bar does nothing

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pTree->setObjectName(QString::number(kTreeControlId));
  m_pTree->setHeaderHidden(true);
  m_pTree->setUniformRowHeights(true);
  m_pTree->setRootIsDecorated(true);
  m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTree->setContextMenuPolicy(Qt::PreventContextMenu);
  m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTree->installEventFilter(this);
  m_pTree->viewport()->installEventFilter(this);
  layout->addWidget(m_pTree);
  setWidget(client);
  connect(m_pTree, &QTreeView::doubleClicked, this, &CIndexTreeBar::HandleDoubleClick);
}

CIndexTreeBar::~CIndexTreeBar() { Shutdown(); }

int CIndexTreeBar::Initialize() {
  m_pLoader = std::make_unique<CArchiveLoader>(m_pStore, m_pSettings);
  m_pLoader->SetProgressHandler([this](int done, int total) { m_pHost->ShowProgress(done, total); });
  QIcon articleIcon(res::TreeImage(res::kTreeImagePage));
  articleIcon.addPixmap(res::TreeImage(res::kTreeImageSelectedPage), QIcon::Selected);
  m_pModel = new CIndexTreeModel(QIcon(res::TreeImage(res::kTreeImageFolder)), articleIcon, this);
  m_pTree->setModel(m_pModel);
  connect(m_pTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CIndexTreeBar::HandleSelectionChanged);
  PostIndexLoad(m_strIndexUrl, false);
  return 0;
}

void CIndexTreeBar::HoldFirstLoad(std::chrono::milliseconds limit) {
  std::lock_guard lock(m_holdMutex);
  m_bHeld = true;
  m_holdLimit = limit;
}

void CIndexTreeBar::ReleaseFirstLoad() {
  {
    std::lock_guard lock(m_holdMutex);
    m_bHeld = false;
  }
  m_holdReleased.notify_all();
}

// On the worker, at the start of a load: waits while the first load is held back.
void CIndexTreeBar::WaitWhileHeld() {
  std::unique_lock lock(m_holdMutex);
  m_holdReleased.wait_for(lock, m_holdLimit, [this] { return !m_bHeld; });
  m_bHeld = false;
}

int CIndexTreeBar::SetIndexUrl(const std::string& url) {
  m_strIndexUrl = url;
  return 0;
}

int CIndexTreeBar::SetViewMode(int mode) {
  m_nView = mode;
  return 0;
}

int CIndexTreeBar::GetViewMode() { return m_nView; }

QTreeView* CIndexTreeBar::GetTreeCtrl() { return m_pTree; }

CArchiveLoader* CIndexTreeBar::GetLoader() { return m_pLoader.get(); }

// The reload waits for a load that runs; then the date range is forgotten and the store
// emptied, so that a view change meanwhile never reads it half cleared.
int CIndexTreeBar::Reload() {
  PostIndexLoad(m_pSettings->GetZelURL(), true);
  return 0;
}

void CIndexTreeBar::PostIndexLoad(const std::string& url, bool forgetRange) {
  m_queue.Post([this, url, forgetRange] {
    WaitWhileHeld();
    if (m_bShuttingDown) return;
    m_pHost->ShowStatusText(kAnalysing);
    BeginLoading();
    if (forgetRange) m_pLoader->LoadRange(0, 0);
    m_pStore->Clear();
    m_pStore->Load(url, CIndexStore::kDownloadAndAnalyse);
    m_bLoading = false;
    RebuildFromWorker();
    if (!m_bShuttingDown) m_pHost->ShowStatusText("Done");
  });
}

int CIndexTreeBar::SelectDateRange() {
  CDateRangeDlg dialog(window());
  m_pLoader->GetRange(dialog.m_timeFrom, dialog.m_timeTo);
  if (dialog.DoModal() != QDialog::Accepted) return 0;
  const int action = dialog.m_nAction;
  const marvik::CTime from = dialog.m_timeFrom;
  const marvik::CTime to = dialog.m_timeTo;
  m_queue.Post([this, action, from, to] {
    m_pHost->ShowStatusText(kAnalysing);
    if (action != 0) {
      BeginLoading();
      m_pLoader->ClearItems();
      m_pLoader->LoadRange(from, to);
      m_pHost->ShowProgress(0, 0);
      m_bLoading = false;
    }
    RebuildFromWorker();
    if (!m_bShuttingDown) m_pHost->ShowStatusText("");
  });
  return 0;
}

// The worker builds the new content while the UI thread goes on serving events, then waits
// only while the UI thread swaps it in; the old content comes back and is freed here.
void CIndexTreeBar::RebuildFromWorker() {
  if (m_bShuttingDown) return;
  {
    // Waits for a rebuild the UI thread may have started; later ones only record their mode.
    std::lock_guard lock(m_buildMutex);
    m_bBuilding = true;
  }
  const std::string dateFormat = m_pSettings->GetDateFormat();
  CIndexTreeModel::Content content;
  int mode;
  do {  // a view change during the build asks for another one in the new mode
    mode = m_nView;
    CIndexTreeBuilder builder(dateFormat);
    builder.Build(mode, *m_pLoader);
    if (mode != m_nView) continue;
    builder.StoreGroups(*m_pLoader);
    content = std::move(builder.Content());
  } while (mode != m_nView && !m_bShuttingDown);
  if (m_bShuttingDown) {
    m_bBuilding = false;
    return;
  }
  QMetaObject::invokeMethod(
      this,
      [this, mode, &content] {
        m_bBuilding = false;
        if (m_bShuttingDown) return;
        if (m_nView != mode) {
          RebuildTree(m_nView);  // the view changed after the build: rare, built here instead
          return;
        }
        SwapIn(content);
      },
      Qt::BlockingQueuedConnection);
}

// Marks the store as being changed. Taken under the build lock, so that a rebuild that read the
// store has ended first and every later one sees the mark and leaves the store alone.
void CIndexTreeBar::BeginLoading() {
  std::lock_guard lock(m_buildMutex);
  m_bLoading = true;
}

int CIndexTreeBar::RebuildTree(int mode) {
  m_nView = mode;
  CIndexTreeBuilder builder(m_pSettings->GetDateFormat());
  {
    std::lock_guard lock(m_buildMutex);
    if (m_bLoading || m_bBuilding || m_bShuttingDown) return 0;
    builder.Build(mode, *m_pLoader);
    builder.StoreGroups(*m_pLoader);
  }
  SwapIn(builder.Content());
  return 0;
}

void CIndexTreeBar::SwapIn(CIndexTreeModel::Content& content) {
  m_bRebuilding = true;
  m_pTree->setUpdatesEnabled(false);
  m_pModel->SwapContent(content);
  m_pTree->setUpdatesEnabled(true);
  m_bRebuilding = false;
  Q_EMIT treeRebuilt();
}

int CIndexTreeBar::InsertArticle(int mode, CArticle* article, int parent) {
  if (article == nullptr) return -1;
  const int node = GroupNode(mode, article, parent);
  const std::string title(article->Title());
  if (title.empty()) return -1;  // the group stays, even empty
  if (mode == VIEW_BY_DATE_SOURCE) {
    InsertArticle(VIEW_SOURCE_IN_DATE, article, node);
    return 0;
  }
  m_pModel->AddArticle(node, title);
  return 0;
}

// The group of the article's label under `parent`, made (and remembered in the loader's item
// table) when missing.
int CIndexTreeBar::GroupNode(int mode, CArticle* article, int parent) {
  CIndexTreeBuilder rules(m_pSettings->GetDateFormat());
  const CIndexTreeBuilder::GroupName name = rules.NameOf(mode, *article);
  if (m_pLoader->HasItem(name.key) == 0) return static_cast<int>(m_pLoader->GetItem(name.key));
  const int node = m_pModel->AddGroup(parent, name.label);
  m_pLoader->SetItem(name.key, static_cast<std::uintptr_t>(node));
  return node;
}

void CIndexTreeBar::OpenSelected(QTreeView* tree, bool shift) {
  const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
  const QModelIndex item = selected.isEmpty() ? tree->currentIndex() : selected.first();
  if (!item.isValid()) return;
  OpenItem(item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString(), !shift);
}

int CIndexTreeBar::OpenItem(const std::string& title, bool sameTab) {
  const std::string url = m_pLoader->GetUrl(title);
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
  return 0;
}

// A middle click opens the article in a new tab behind the current one.
int CIndexTreeBar::OpenItemBehind(const std::string& title) {
  const std::string url = m_pLoader->GetUrl(title);
  if (url.empty()) return -1;
  ITabNavigator* view = m_pHost->OpenBackgroundNavigator();
  if (view == nullptr) return -1;
  view->SetLinkTitle(res::FromCp932(title));
  view->Navigate2(res::FromCp932(url));
  return 0;
}

// Only an item that becomes selected opens: a change that merely deselects names none (the
// selected item would be taken from the current one and opened again).
void CIndexTreeBar::HandleSelectionChanged(const QItemSelection& selected) {
  if (selected.isEmpty() || m_bRebuilding) return;
  if (m_pSettings->GetOpenMode() == 0) OpenSelected(m_pTree, ShiftDown());
}

void CIndexTreeBar::HandleDoubleClick() {
  if (m_pSettings->GetOpenMode() == 1) OpenSelected(m_pTree, ShiftDown());
}

// Every key the tree gets opens the selected item before the tree acts on it, except Shift
// itself and the keys a dialog keeps for itself (Tab, Enter).
bool CIndexTreeBar::eventFilter(QObject* watched, QEvent* event) {
  // The middle button leaves the selection alone (selecting would open the item here too).
  const QEvent::Type type = event->type();
  if (watched == m_pTree->viewport() &&
      (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton) {
    if (type == QEvent::MouseButtonRelease) {
      const QModelIndex item = m_pTree->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
      if (item.isValid()) OpenItemBehind(item.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString());
    }
    return true;
  }
  if (watched == m_pTree && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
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
  m_bShuttingDown = true;
  ReleaseFirstLoad();  // a held load then ends at once
  m_queue.Stop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
