/*
 * Docks the article tree under its filter row and joins the parts that load, show, open and mark
 * articles. User commands go to the refresher, the opener or the read marks; a finished build
 * comes back through ShowContent, which swaps it into the model while keeping the reader's place.
 * SetIndexUrl and SetReadMarks have to be called before Initialize, which makes the model, hands
 * on the look-ups and only then starts the refresher.
 */
#include "marvik/tree/indextreebar.h"

#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/images.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/uithread.h"
#include "marvik/settings/appsettings.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreeview.h"
#include "marvik/tree/refreshtimer.h"
#include "marvik/tree/treebarhost.h"
#include "marvik/tree/treefilterrow.h"
#include "marvik/tree/treekeys.h"
#include "marvik/tree/treeopener.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <cstdint>
#include <utility>

namespace {

// The page image with a dot in its upper right corner: an article new since the last load.
QIcon NewArticleIcon() {
  QIcon icon;
  for (const int image : {res::kTreeImagePage, res::kTreeImageSelectedPage}) {
    QPixmap pixmap = res::TreeImage(image);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(QColor(0xE0, 0x40, 0x10));
    // The painter works in logical units, so the device ratio is divided out: 32 pixels at ratio 2
    // give a size of 16, and a dot 7 wide from x 8 to 15, which leaves room for its outline at the
    // edge.
    const qreal size = pixmap.width() / pixmap.devicePixelRatio();
    painter.drawEllipse(QRectF(size * 0.5, 0.5, size * 0.5 - 1, size * 0.5 - 1));
    painter.end();
    icon.addPixmap(pixmap, image == res::kTreeImagePage ? QIcon::Normal : QIcon::Selected);
  }
  return icon;
}

}  // namespace

// The callbacks fetch the loader and m_pMarks when they are called, not now: m_pMarks is made only
// in Initialize, and until then MarkArticle just returns false.
CIndexTreeBar::CIndexTreeBar(ITreeBarHost* host, CIndexStore* store, CAppSettings* settings, QWidget* parent)
    : QDockWidget(parent),
      m_pHost(host),
      m_pSettings(settings),
      m_pTree(new CIndexTreeView),
      m_pFilterRow(new CTreeFilterRow),
      m_refresher(store, settings, this),
      m_pOpener(new CTreeOpener(
          host, settings, m_pTree, [this](const std::string& title) { return GetLoader()->GetUrl(title); },
          [this](const std::string& url) { MarkArticle(url, true); }, this)),
      m_pKeys(new CTreeKeys(m_pTree, m_pOpener, &m_refresher, host, this)) {
  setObjectName(QString::number(res::IDC_TREEBAR));
  setWindowTitle(QStringLiteral("Orvantis"));
  // Without DockWidgetFloatable the bar can change docks but cannot be torn off into a window of
  // its own.
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
  setContextMenuPolicy(Qt::PreventContextMenu);  // a right click on the bar does nothing

  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  m_pTree->setObjectName(QString::number(res::IDC_TREEBAR_TREE));
  m_pTree->setAccessibleName(QStringLiteral("Orvantis の記事"));
  m_pTree->setHeaderHidden(true);
  // Lets the view take one row's height for all instead of measuring each, which holds only while
  // no row is taller than another.
  m_pTree->setUniformRowHeights(true);
  m_pTree->setRootIsDecorated(true);
  m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
  m_pTree->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_pTree, &QWidget::customContextMenuRequested, this, &CIndexTreeBar::HandleContextMenu);
  m_pTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(m_pFilterRow);
  layout->addWidget(m_pTree);
  setWidget(client);
  connect(m_pFilterRow, &CTreeFilterRow::filterChanged, this, &CIndexTreeBar::HandleFilterChanged);
  // The first match may be asked for before the tree for the latest options is shown, so the
  // request carries their generation; ShowContent passes the opener the generation again once a
  // tree is in place.
  connect(m_pFilterRow, &CTreeFilterRow::openFirstRequested, this,
          [this] { m_pOpener->OpenFirstMatch(m_refresher.OptionsGeneration()); });
  connect(m_pFilterRow, &CTreeFilterRow::unreadOnlyToggled, this,
          [this](bool unreadOnly) { m_refresher.SetUnreadOnly(unreadOnly); });
}

CIndexTreeBar::~CIndexTreeBar() {
  // Stops the timer and the refresher first, while the tree, the model and the opener that a late
  // ShowContent would use still exist.
  Shutdown();
  // Before the members they use go: the tree's events and signals no longer reach them.
  delete m_pKeys;
  delete m_pOpener;
}

int CIndexTreeBar::Initialize() {
  QIcon articleIcon(res::TreeImage(res::kTreeImagePage));
  articleIcon.addPixmap(res::TreeImage(res::kTreeImageSelectedPage), QIcon::Selected);
  m_pModel = new CIndexTreeModel(QIcon(res::TreeImage(res::kTreeImageFolder)), articleIcon, this);
  m_refresher.SetNewestFirst(m_pSettings->GetNewestFirst());
  m_pModel->SetArticleLookup([this](const std::string& title, std::string& source, std::int64_t& time) {
    CIndexStore* store = GetLoader()->GetStore();
    // The index and the article come from two separate calls, and an index may name another
    // article by the second, hence the title check below. The outputs are written only on success.
    const int index = store->FindIndex(title);
    const std::optional<CArticle> article = index < 0 ? std::nullopt : store->GetArticle(index);
    if (!article || article->Title() != title) return false;  // gone, or the store changed meanwhile
    source.assign(article->Source());
    time = article->GetTime();
    return true;
  });
  m_pModel->SetNewArticleIcon(NewArticleIcon());
  m_pTree->setModel(m_pModel);
  // Without read marks m_pMarks stays null, and the marking methods below return false or 0.
  if (m_isRead) {
    // Each change is told to the refresher too, whose rebuilds keep the articles' flags.
    m_pMarks = std::make_unique<CTreeReadMarks>(
        m_pModel, [this](const std::string& title) { return GetLoader()->GetUrl(title); }, m_isRead,
        [this](const std::string& url, bool read) {
          // The mark is stored before the refresher hears of it. The other way round, a rebuild
          // beginning in between could count the change as taken in and still look up the old
          // state.
          m_setRead(url, read);
          m_refresher.NoteMark(url, read);
        });
    m_refresher.SetReadLookup(m_isRead);
    if (m_takeReadSnapshot) m_refresher.SetReadSnapshots(m_takeReadSnapshot);
  }
  m_pOpener->SetModel(m_pModel);
  // Started after the sort order, the look-ups and the model are in place, so that the first build
  // already has them.
  m_refresher.Start(m_strIndexUrl);
  m_pRefreshTimer = new CRefreshTimer(
      m_pSettings, [this] { return IsLoading(); }, [this] { TimedReload(); }, this);
  m_pRefreshTimer->Apply();
  return 0;
}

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

QLineEdit* CIndexTreeBar::GetFilterBox() { return m_pFilterRow->FilterBox(); }

QCheckBox* CIndexTreeBar::GetUnreadOnlyBox() { return m_pFilterRow->UnreadOnlyBox(); }

CArchiveLoader* CIndexTreeBar::GetLoader() { return m_refresher.Loader(); }

int CIndexTreeBar::Reload() {
  // The address is read from the settings at each reload, so a changed one applies the next time;
  // m_strIndexUrl serves only the start.
  m_refresher.Reload(m_pSettings->GetZelURL());
  return 0;
}

void CIndexTreeBar::TimedReload() {
  m_refresher.TimedReload(m_pSettings->GetZelURL(), m_pSettings->GetRefreshKeepsRange());
}

void CIndexTreeBar::ApplyRefreshSettings() {
  // There is no timer before Initialize, which applies the settings itself when it makes one.
  if (m_pRefreshTimer != nullptr) m_pRefreshTimer->Apply();
}

int CIndexTreeBar::SelectDateRange() {
  CDateRangeDlg dialog(window());
  // The dialog opens on the loader's present range; cancelling it leaves that range alone.
  GetLoader()->GetRange(dialog.m_timeFrom, dialog.m_timeTo);
  if (dialog.DoModal() != QDialog::Accepted) return 0;
  // Only action 0 adds to what is shown. Both 1 and -1 (no button checked) pass true, so leaving
  // the choice open acts like "新しく開く".
  m_refresher.LoadRange(dialog.m_nAction != 0, dialog.m_timeFrom, dialog.m_timeTo);
  return 0;
}

void CIndexTreeBar::ShowStatusText(const char* text) { m_pHost->ShowStatusText(text); }

void CIndexTreeBar::ShowProgress(int done, int total) { m_pHost->ShowProgress(done, total); }

void CIndexTreeBar::ShowCancellable(bool cancellable) { m_pHost->ShowLoadCancel(cancellable); }

void CIndexTreeBar::RunOnUiThread(const std::function<void()>& step) { res::RunOnUiThread(step); }

void CIndexTreeBar::ShowContent(CIndexTreeContent& content) {
  // Painting is off and the opener is told of the swap until the state is restored. treeRebuilt
  // goes out only after both are undone, so its receivers find a settled tree, and the opener
  // hears of the new content last.
  m_pOpener->SetSwapping(true);
  m_pTree->setUpdatesEnabled(false);
  SwapKeepingState(content);
  if (m_pMarks) m_pMarks->Forget();
  m_pTree->setUpdatesEnabled(true);
  m_pOpener->SetSwapping(false);
  Q_EMIT treeRebuilt();
  m_pOpener->ContentShown(m_refresher.OptionsGeneration());
}

// A filtered tree shows every group expanded; the full tree gets back what the reader left,
// and after a filter what the reader left before it.
void CIndexTreeBar::SwapKeepingState(CIndexTreeContent& content) {
  // Read before the swap, which replaces the model's content and this flag with it.
  const bool wasFiltered = m_pModel->GetContent().filtered;
  CTreeViewState state;
  if (wasFiltered && !content.filtered) {
    state = m_stateBeforeFilter;
  } else {
    state.Capture(*m_pTree, *m_pModel);
    // Kept only on the step from full to filtered. Typing "a", then "ab", then clearing the box
    // brings back the state from before "a", not the expanded groups of a filtered tree.
    if (!wasFiltered && content.filtered) m_stateBeforeFilter = state;
  }
  m_pModel->SwapContent(content);
  // The model is asked from here on, since `content` need no longer describe the new tree after
  // the swap.
  if (m_pModel->GetContent().filtered) CTreeViewState::ExpandGroups(*m_pTree, *m_pModel);
  state.Restore(*m_pTree, *m_pModel, !m_pModel->GetContent().filtered);
}

void CIndexTreeBar::FocusFilter() {
  // A hidden widget cannot take the keyboard focus, so a closed bar is shown first.
  if (!isVisible()) show();
  m_pFilterRow->Focus();
}

void CIndexTreeBar::HandleFilterChanged(const std::string& typed) {
  // A first match still waiting to be opened belongs to the text before this change, so it is
  // dropped before the new filter is set.
  m_pOpener->ForgetFirstMatch();
  m_refresher.SetFilter(typed);
}

int CIndexTreeBar::OpenItem(const std::string& title, bool sameTab) { return m_pOpener->OpenItem(title, sameTab); }

bool CIndexTreeBar::OpenNextArticle(bool unreadOnly) { return m_pOpener->OpenNextArticle(unreadOnly); }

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
  // The loader is checked because the title look-up given to m_pMarks calls through it.
  return m_pMarks != nullptr && GetLoader() != nullptr && m_pMarks->Mark(url, read);
}

int CIndexTreeBar::MarkSelected(bool read) {
  const QModelIndex item = m_pTree->currentIndex();
  // A group is refused here, so that a command meant for one article does not mark everything
  // below it.
  if (m_pMarks == nullptr || !item.isValid() || m_pModel->hasChildren(item)) return 0;
  return m_pMarks->MarkBelow(item, read);
}

int CIndexTreeBar::MarkSelectedGroup() {
  QModelIndex item = m_pTree->currentIndex();
  if (item.isValid() && !m_pModel->hasChildren(item)) item = item.parent();
  // An article at the top level has an invalid parent and stops here; passed on, that index would
  // mean the root and mark the whole tree, as MarkAll does.
  if (m_pMarks == nullptr || !item.isValid()) return 0;
  return m_pMarks->MarkBelow(item, true);
}

int CIndexTreeBar::MarkAll() { return m_pMarks != nullptr ? m_pMarks->MarkBelow(QModelIndex(), true) : 0; }

// The item under the click becomes current without opening it: the menu's commands act on it.
void CIndexTreeBar::HandleContextMenu(const QPoint& at) {
  const QModelIndex item = m_pTree->indexAt(at);
  // A click on empty space leaves the current item as it is, and the menu is still asked for.
  if (item.isValid() && item != m_pTree->currentIndex()) m_pOpener->SelectQuietly(item);
  // A scroll area reports the click in its viewport's coordinates, so the viewport maps it, not
  // the tree with its frame.
  Q_EMIT contextMenuRequested(m_pTree->viewport()->mapToGlobal(at));
}

void CIndexTreeBar::Shutdown() {
  if (m_pRefreshTimer != nullptr) m_pRefreshTimer->Stop();
  // Events for this thread still run while the refresher winds down, but user input stays queued,
  // so no click or key reaches a bar that is half shut down.
  m_refresher.Shutdown([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}
