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
#include "marvik/tree/treebarhost.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cstdint>

namespace {

constexpr int kTreeControlId = 1000;
constexpr const char* kAnalysing = "解析中...";

// Every item keeps the bytes of its text, so it finds its article even when they are not
// valid code page 932.
std::string ItemBytes(const QTreeWidgetItem* item) {
  return item->data(0, Qt::UserRole).toByteArray().toStdString();
}

void SetItemText(QTreeWidgetItem* item, const QString& text, const std::string& bytes) {
  item->setText(0, text);
  item->setData(0, Qt::UserRole, QByteArray::fromStdString(bytes));
}

bool ShiftDown() { return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier); }

}  // namespace

CIndexTreeBar::CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent)
    : QDockWidget(parent), m_pHost(host), m_pStore(store), m_pSettings(settings), m_pTree(new QTreeWidget) {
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
  m_pTree->installEventFilter(this);
  layout->addWidget(m_pTree);
  setWidget(client);

  connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CIndexTreeBar::HandleSelectionChanged);
  connect(m_pTree, &QTreeWidget::itemDoubleClicked, this, &CIndexTreeBar::HandleDoubleClick);
}

CIndexTreeBar::~CIndexTreeBar() { Shutdown(); }

int CIndexTreeBar::Initialize() {
  m_pLoader = std::make_unique<CArchiveLoader>(m_pStore, m_pSettings);
  m_groupIcon = QIcon(res::TreeImage(res::kTreeImageFolder));
  m_articleIcon = QIcon(res::TreeImage(res::kTreeImagePage));
  m_articleIcon.addPixmap(res::TreeImage(res::kTreeImageSelectedPage), QIcon::Selected);
  PostIndexLoad(m_strIndexUrl, false);
  return 0;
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

QTreeWidget* CIndexTreeBar::GetTreeCtrl() { return m_pTree; }

CArchiveLoader* CIndexTreeBar::GetLoader() { return m_pLoader.get(); }

// The reload waits for a load that runs; then the date range is forgotten and the store
// emptied, so that a view change meanwhile never reads it half cleared.
int CIndexTreeBar::Reload() {
  PostIndexLoad(m_pSettings->GetZelURL(), true);
  return 0;
}

void CIndexTreeBar::PostIndexLoad(const std::string& url, bool forgetRange) {
  m_queue.Post([this, url, forgetRange] {
    m_pHost->ShowStatusText(kAnalysing);
    m_bLoading = true;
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
      m_bLoading = true;
      m_pLoader->ClearItems();
      m_pLoader->LoadRange(from, to);
      m_bLoading = false;
    }
    RebuildFromWorker();
    if (!m_bShuttingDown) m_pHost->ShowStatusText("");
  });
  return 0;
}

// The worker waits while the UI thread refills the tree.
void CIndexTreeBar::RebuildFromWorker() {
  if (m_bShuttingDown) return;
  QMetaObject::invokeMethod(
      this, [this] { RebuildTree(m_nView); }, Qt::BlockingQueuedConnection);
}

int CIndexTreeBar::RebuildTree(int mode) {
  m_nView = mode;
  if (m_bLoading || m_bShuttingDown) return 0;
  m_pLoader->ClearItems();
  m_bRebuilding = true;
  m_pTree->setUpdatesEnabled(false);
  m_pTree->clear();
  m_strDateFormat = m_pSettings->GetDateFormat();
  for (int i = 0; i < m_pLoader->GetCount(); ++i) {
    if (CArticle* article = m_pLoader->GetArticle(i)) InsertArticle(mode, article, nullptr);
  }
  // Top-level groups go in at once, which is far cheaper than one by one.
  m_pTree->addTopLevelItems(QList<QTreeWidgetItem*>(m_pendingTopLevel.begin(), m_pendingTopLevel.end()));
  m_pendingTopLevel.clear();
  m_labelTexts.clear();
  m_pTree->setUpdatesEnabled(true);
  m_bRebuilding = false;
  Q_EMIT treeRebuilt();
  return 0;
}

int CIndexTreeBar::InsertArticle(int mode, CArticle* article, QTreeWidgetItem* parent) {
  if (article == nullptr) return -1;
  QTreeWidgetItem* node = GroupNode(mode, article, parent);
  std::string title;
  if (article->GetTitle(title) != 0) return -1;  // the group stays, even empty
  if (mode == VIEW_BY_DATE_SOURCE) {
    InsertArticle(VIEW_SOURCE_IN_DATE, article, node);
    return 0;
  }
  auto* leaf = new QTreeWidgetItem(node);
  SetItemText(leaf, res::FromCp932(title), title);
  leaf->setIcon(0, m_articleIcon);
  return 0;
}

// The group of the article's label under `parent`, made (and remembered) when missing.
QTreeWidgetItem* CIndexTreeBar::GroupNode(int mode, CArticle* article, QTreeWidgetItem* parent) {
  std::string key;
  const std::string label = GroupLabel(mode, article, key);
  if (m_pLoader->HasItem(key) == 0) return reinterpret_cast<QTreeWidgetItem*>(m_pLoader->GetItem(key));

  auto [cached, isNew] = m_labelTexts.try_emplace(label);
  if (isNew) cached->second = res::FromCp932(label);
  auto* node = new QTreeWidgetItem;
  SetItemText(node, cached->second, label);
  node->setIcon(0, m_groupIcon);
  node->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  if (parent != nullptr) {
    parent->addChild(node);
  } else if (m_bRebuilding) {
    m_pendingTopLevel.push_back(node);
  } else {
    m_pTree->addTopLevelItem(node);
  }
  m_pLoader->SetItem(key, reinterpret_cast<std::uintptr_t>(node));
  return node;
}

std::string CIndexTreeBar::GroupLabel(int mode, CArticle* article, std::string& key) {
  std::string label;
  switch (mode) {
    case VIEW_BY_DATE:
    case VIEW_BY_DATE_SOURCE:
      label = marvik::FormatLocalTime(article->GetTime(), m_bRebuilding ? m_strDateFormat
                                                                        : m_pSettings->GetDateFormat());
      key = label;
      break;
    case VIEW_BY_SOURCE:
      article->GetSource(label);
      key = label;
      break;
    case VIEW_SOURCE_IN_DATE:
      article->GetSource(label);
      article->GetDate(key);
      key += label;
      break;
    default: key.clear(); break;
  }
  return label;
}

void CIndexTreeBar::OpenSelected(QTreeWidget* tree, bool shift) {
  const QList<QTreeWidgetItem*> selected = tree->selectedItems();
  QTreeWidgetItem* item = selected.isEmpty() ? tree->currentItem() : selected.first();
  if (item == nullptr) return;
  OpenItem(ItemBytes(item), !shift);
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

void CIndexTreeBar::HandleSelectionChanged() {
  if (!m_bRebuilding && m_pSettings->GetOpenMode() == 0) OpenSelected(m_pTree, ShiftDown());
}

void CIndexTreeBar::HandleDoubleClick() {
  if (m_pSettings->GetOpenMode() == 1) OpenSelected(m_pTree, ShiftDown());
}

// Every key the tree gets opens the selected item before the tree acts on it, except Shift
// itself and the keys a dialog keeps for itself (Tab, Enter).
bool CIndexTreeBar::eventFilter(QObject* watched, QEvent* event) {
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
  m_queue.Stop([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
