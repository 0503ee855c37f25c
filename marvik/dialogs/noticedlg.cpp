#include "marvik/dialogs/noticedlg.h"

#include "marvik/notices/noticecheck.h"
#include "marvik/notices/noticefile.h"
#include "marvik/notices/noticeoutline.h"
#include "marvik/notices/noticeworker.h"
#include "marvik/platform/notifier.h"
#include "marvik/res/dialogbuilder.h"
#include "marvik/res/dialogtemplates.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/res/uithread.h"
#include "marvik/settings/appsettings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QTreeWidget>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Each node keeps its text's bytes: the link map is keyed by them, and bytes that are not
// valid code page 932 would not survive a round trip through the shown text.
constexpr int kBytesRole = Qt::UserRole;

// The window's texts.
constexpr const char* kOpenLinkPrompt = "開きますか？";
constexpr const char* kCannotOpen = "\nファイルを開けません。";
constexpr const char* kNotFound = "\nファイルが見つかりません。";
constexpr const char* kTruncated = "お知らせが大きすぎるため、最初の %1 件だけを表示します。";

// The notices' own thread while the application object lives. It is joined as that object is
// destroyed (a post routine), while answers can still be queued to it and before the program's
// static objects, the download client's among them, go. Used from the UI thread only.
CNoticeWorker& NoticeWorker() {
  static std::unique_ptr<CNoticeWorker> worker;
  if (!worker) {
    worker = std::make_unique<CNoticeWorker>();
    qAddPostRoutine([] { worker.reset(); });
  }
  return *worker;
}

// Runs `work` on the notices' thread, then `reply` on the UI thread unless `context` is gone by
// then. The guard on `context` is made here, while it is known to be alive.
void RunOnNoticeThread(QObject* context, std::function<void()> work, std::function<void()> reply) {
  NoticeWorker().Post([target = QPointer<QObject>(context), work = std::move(work), reply = std::move(reply)]() mutable {
    work();
    res::PostToUiThread(std::move(target), std::move(reply));
  });
}

// The text of the box that reports a notices file that cannot be read, as a file error is told
// elsewhere in the program: the path, then what went wrong.
std::string FileErrorText(const std::string& path) {
  std::error_code error;
  const bool bExists = std::filesystem::exists(path, error);
  return path + (bExists ? kCannotOpen : kNotFound);
}

}  // namespace

CNoticeDlg::CNoticeDlg(QWidget* parent, OpenFunction openInNewTab)
    : QDialog(parent), m_pParent(parent), m_strInfoPath(CNoticeFile::Path()), m_openInNewTab(std::move(openInNewTab)) {
  setObjectName(QString::number(res::kDialogNotices));
  const QHash<int, QWidget*> controls = res::BuildDialog(this, *res::FindDialogTemplate(res::kDialogNotices));
  m_tree = qobject_cast<QTreeWidget*>(controls.value(res::IDC_NOTICES_TREE));
  connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CNoticeDlg::HandleItemDoubleClicked);
  m_pTruncatedNote = new QLabel(this);
  m_pTruncatedNote->setAccessibleName(res::Tr("お知らせの件数の制限"));
  m_pTruncatedNote->setWordWrap(true);
  m_pTruncatedNote->hide();
}

CNoticeDlg::~CNoticeDlg() = default;

int CNoticeDlg::CheckStamp(const std::string& url, const std::string& stamp) {
  m_strInfoPath = CNoticeFile::Path();
  return CNoticeFile::CheckStamp(url, m_strInfoPath, stamp, m_strStamp);
}

std::string CNoticeDlg::GetStamp() const { return m_strStamp; }

int CNoticeDlg::Download(const std::string& url) {
  m_strInfoPath = CNoticeFile::Path();
  CNoticeFile::Download(url, m_strInfoPath);
  return 0;
}

void CNoticeDlg::ParseLink(std::string& line) {
  if (std::optional<CNoticeOutline::Link> link = CNoticeOutline::CutLink(line)) {
    m_mapLinks[link->key] = std::move(link->url);
  }
}

int CNoticeDlg::FillTree() {
  m_tree->clear();
  m_pTruncatedNote->hide();
  const std::optional<CNoticeOutline> outline = CNoticeOutline::Read(m_strInfoPath);
  if (!outline) return -1;
  if (outline->IsTruncated()) {
    m_pTruncatedNote->setText(res::Tr(kTruncated).arg(outline->Nodes().size()));
    m_pTruncatedNote->show();
  }
  for (const auto& [text, url] : outline->Links()) m_mapLinks[text] = url;
  // Parents come before their children, so each node's parent item exists when it is added.
  std::vector<QTreeWidgetItem*> items;
  items.reserve(outline->Nodes().size());
  std::vector<QTreeWidgetItem*> headings;
  for (const CNoticeOutline::Node& node : outline->Nodes()) {
    QTreeWidgetItem* parent = node.parent < 0 ? nullptr : items[static_cast<size_t>(node.parent)];
    items.push_back(InsertNode(parent, node.text, node.kind != CNoticeOutline::NodeKind::Entry));
    if (node.kind == CNoticeOutline::NodeKind::Heading) headings.push_back(items.back());
  }
  if (outline->Stamp()) m_strStamp = *outline->Stamp();
  for (QTreeWidgetItem* item : headings) item->setExpanded(true);
  return 0;
}

void CNoticeDlg::FitTree(int width, int height) {
  const int noteHeight = m_pTruncatedNote->isHidden() ? 0 : m_pTruncatedNote->heightForWidth(width);
  m_tree->setGeometry(0, 0, width, height - noteHeight);
  if (noteHeight > 0) m_pTruncatedNote->setGeometry(0, height - noteHeight, width, noteHeight);
}

void CNoticeDlg::Open() {
  if (!m_bInitialized) OnInitDialog();
  show();
}

void CNoticeDlg::OnInitDialog() {
  m_bInitialized = 1;
  // A missing info.dat (never fetched, and no earlier copy) is the file error the user is told
  // about; the window still opens, with an empty tree. The box comes from the event loop, once
  // the window is up, and not if the window is gone by then.
  if (FillTree() != 0) {
    res::PostToUiThread(this, [path = m_strInfoPath] { marvik::Notifier().ShowMessage(FileErrorText(path)); });
  }
  const int width = m_rcWindow.right - m_rcWindow.left;
  const int height = m_rcWindow.bottom - m_rcWindow.top;
  // Missing keys give an empty rectangle: a window of no size would be lost to the user.
  if (width > 0 && height > 0) setGeometry(m_rcWindow.left, m_rcWindow.top, width, height);
  FitTree(this->width(), this->height());
}

QTreeWidgetItem* CNoticeDlg::InsertNode(QTreeWidgetItem* parent, const std::string& text, bool hasChildren) {
  auto* item = new QTreeWidgetItem(QStringList(res::FromCp932(text)));
  item->setData(0, kBytesRole, QByteArray::fromStdString(text));
  // Headings show their button even before they have entries, as the outline's levels do.
  if (hasChildren) item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
  if (parent != nullptr) {
    parent->addChild(item);
  } else {
    m_tree->addTopLevelItem(item);
  }
  return item;
}

// The tree still expands or collapses the node after this returns.
void CNoticeDlg::HandleItemDoubleClicked(QTreeWidgetItem* item) {
  const auto link = m_mapLinks.find(item->data(0, kBytesRole).toByteArray().toStdString());
  if (link == m_mapLinks.end() || link->second.empty()) return;
  const QString url = res::FromCp932(link->second);
  const auto answer = QMessageBox::question(this, res::LoadText(res::IDS_APP_NAME), res::Tr(kOpenLinkPrompt), QMessageBox::Yes | QMessageBox::No,
                                            QMessageBox::Yes);
  if (answer == QMessageBox::Yes && m_openInNewTab) m_openInNewTab(url);
}

// Esc and the close box (whose close event arrives here while the window is visible).
void CNoticeDlg::reject() {
  const QRect rc = geometry();
  m_rcWindow = CRect{rc.x(), rc.y(), rc.x() + rc.width(), rc.y() + rc.height()};
  if (!m_cancel) {
    QDialog::reject();
    return;
  }
  // Posted, as the owner may delete the window: not while its key or close event is handled.
  res::PostToUiThread(this, [this] { m_cancel(); });
}

void CNoticeDlg::showEvent(QShowEvent* event) {
  if (!m_bInitialized) OnInitDialog();
  QDialog::showEvent(event);
}

void CNoticeDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (m_bInitialized) FitTree(width(), height());
}

void CNoticeDlg::FetchInBackground(const std::string& url, QObject* context, std::function<void()> done) {
  const std::string path = CNoticeFile::Path();
  RunOnNoticeThread(
      context, [url, path] { CNoticeFile::Download(url, path); }, std::move(done));
}

void CNoticeDlg::CheckInBackground(CAppSettings* settings, QObject* context, std::function<void(bool news)> done) {
  std::optional<CNoticeCheck> check = CNoticeCheck::FromSettings(*settings);
  if (!check) {
    // No network access at all; the answer still arrives later, as it does after a download.
    res::PostToUiThread(context, [done = std::move(done)] { done(false); });
    return;
  }
  auto shared = std::make_shared<CNoticeCheck>(std::move(*check));
  RunOnNoticeThread(
      context, [shared] { shared->Fetch(); },
      [shared, settings, done = std::move(done)] { done(shared->Settle(*settings)); });
}
