#include "marvik/shell/page/browserview.h"

#include "marvik/dialogs/noticedlg.h"
#include "marvik/platform/notifier.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/page/browserpage.h"
#include "marvik/shell/page/crashrecovery.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/page/findbar.h"
#include "marvik/shell/page/linkmenu.h"
#include "marvik/shell/page/openfiledialog.h"
#include "marvik/shell/page/pageloadstate.h"
#include "marvik/shell/page/pageprompts.h"
#include "marvik/shell/page/pagezoom.h"
#include "marvik/shell/page/popupblocker.h"
#include "marvik/shell/page/requestheaders.h"
#include "marvik/shell/page/sharedprinter.h"
#include "marvik/shell/page/spacereader.h"
#include "marvik/shell/page/tabhost.h"
#include "marvik/state/statedatabase.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QFileDialog>
#include <QMdiArea>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QTimer>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineHistory>
#include <QWebEngineSettings>
#include <utility>

CMarvik_mView::CMarvik_mView(ITabHost* host, CChildFrame* frame, CMarvik_mDoc* document)
    : m_pHost(host), m_pFrame(frame), m_pDocument(document) {
  auto* page = new CBrowserPage(
      BrowserProfile(), [this](QWebEnginePage::WebWindowType type) { return OnNewWindow(type); }, this);
  m_pInterceptor = new CRequestHeaderInterceptor([this] { return m_pDocument->GetRequestHeaders(); }, page);
  page->setUrlRequestInterceptor(m_pInterceptor);
  page->SetLinkHandler([this](const QUrl& url) { return HandleLinkClicked(url); });
  setPage(page);
  // A page may ask for full screen (a video's button); the frame grants it.
  page->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
  m_pCrashRecovery = new CCrashRecovery(page);
  new CPagePrompts(page, host->DialogParent());  // a child of the page

  connect(this, &QWebEngineView::titleChanged, this, &CMarvik_mView::OnTitleChange);
  connect(this, &QWebEngineView::urlChanged, this, &CMarvik_mView::OnNavigateComplete);
  connect(qApp, &QApplication::focusChanged, this, &CMarvik_mView::HandleFocusChanged);
  m_pLoad = new CPageLoadState(this, [host] { host->RequestIdleUpdate(); });
  connect(page, &QWebEnginePage::linkHovered, this, [this](const QString& link) {
    m_pHost->ShowHoveredLink(this, link);
  });
  connect(page, &QWebEnginePage::fullScreenRequested, this, &CMarvik_mView::OnFullScreenRequested);
  connect(frame, &CChildFrame::closing, this, &CMarvik_mView::OnTabClosing);
  new CSpaceReader(this, [host] { host->OpenNextUnread(); });

  OnCommand(res::ID_GO_BACK, [this] { back(); }, [this](CCmdUI& ui) { ui.Enable(history()->canGoBack()); });
  OnCommand(res::ID_GO_FORWARD, [this] { forward(); }, [this](CCmdUI& ui) { ui.Enable(history()->canGoForward()); });
  OnCommand(res::ID_GO_HOME, [this] { OnGoHome(); });
  // Esc ends a page's full screen before anything else; otherwise it stops the load, if any.
  OnCommand(
      res::ID_STOP,
      [this] {
        if (m_bPageFullScreen) {
          triggerPageAction(QWebEnginePage::ExitFullScreen);
        } else {
          stop();
        }
      },
      [this](CCmdUI& ui) { ui.Enable(IsLoading() || m_bPageFullScreen); });
  OnCommand(res::ID_FIND, [this] { FindBar()->Open(); });
  OnCommand(res::ID_FIND_NEXT, [this] { FindBar()->FindAgain(false); });
  OnCommand(res::ID_FIND_PREV, [this] { FindBar()->FindAgain(true); });
  // Reload as a plain reload: the cache decides what is fetched again. On the crash page it
  // goes back to the page that was shown.
  OnCommand(res::ID_RELOAD, [this] {
    if (m_pCrashRecovery->IsShowingCrashPage()) {
      m_pCrashRecovery->Restore();
    } else {
      triggerPageAction(QWebEnginePage::Reload);
    }
  });
  OnCommand(res::ID_FILE_OPEN, [this] { OnFileOpen(); });
  OnCommand(res::ID_FILE_PRINT, [this] { OnFilePrint(); });
  OnCommand(res::ID_FILE_SAVE, [this] { OnFileSaveAs(); });
  OnCommand(res::ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
  m_pZoom = new CPageZoom(this, host->GetState(), [host] { host->RequestIdleUpdate(); });
  OnCommand(res::ID_ZOOM_IN, [this] { m_pZoom->ZoomIn(); });
  OnCommand(res::ID_ZOOM_OUT, [this] { m_pZoom->ZoomOut(); });
  OnCommand(res::ID_ZOOM_RESET, [this] { m_pZoom->Reset(); });
  // The status bar says so while this is the active tab (the frame's idle update).
  m_pPopups = new CPopupBlocker(page, host->GetState(), [host] { host->RequestIdleUpdate(); });
  OnCommand(
      res::ID_POPUP_ALLOW, [this] { m_pPopups->SetAllowed(!m_pPopups->IsAllowed()); },
      [this](CCmdUI& ui) {
        ui.Enable(m_pPopups->CanAllow());
        ui.SetCheck(m_pPopups->IsAllowed());
      });
  connect(this, &QWebEngineView::urlChanged, this, [host](const QUrl& address) { host->MarkVisited(address); });
}

CMarvik_mView::~CMarvik_mView() = default;

int CMarvik_mView::SetLinkTitle(const QString& title) {
  m_title.SetLinkTitle(title);
  return 0;
}

bool CMarvik_mView::IsLoading() const { return m_pLoad->IsLoading(); }

int CMarvik_mView::LoadProgress() const { return m_pLoad->Progress(); }

int CMarvik_mView::ZoomPercent() const { return m_pZoom->Percent(); }

bool CMarvik_mView::HasBlockedPopups() const { return m_pPopups->HasBlocked() && !m_pPopups->IsAllowed(); }

void CMarvik_mView::OnInitialUpdate() {
  m_pFrame->showMaximized();
  if (m_pRestored != nullptr) {
    const QString title = QString::fromStdString(m_pRestored->title);
    m_pDocument->SetFrameTitle(m_pFrame, title.isEmpty() ? QString::fromStdString(m_pRestored->url) : title);
    return;
  }
  m_pDocument->SetFrameTitle(m_pFrame, res::Tr(kNewTabTitle));
  // A tab opened for a file shows that file.
  if (!m_pDocument->GetPathName().isEmpty()) {
    Navigate2(m_pDocument->GetPathName());
  } else {
    OnGoHome();
  }
  CheckNoticesAfterLoad();
}

// Hidden until it loads: the engine sets a page up (and starts a renderer process for it) once
// its view is shown, and thirty waiting tabs would otherwise cost thirty renderers at start.
void CMarvik_mView::SetRestoredTab(const CSavedTab& tab) {
  m_pRestored = std::make_unique<CSavedTab>(tab);
  setVisible(false);
}

// The saved history puts back every entry and goes to the current one; without a usable
// history the saved address is loaded.
void CMarvik_mView::LoadRestored() {
  if (m_pRestored == nullptr) return;
  const std::unique_ptr<CSavedTab> tab = std::move(m_pRestored);
  setVisible(true);
  const QByteArray bytes = QByteArray::fromStdString(tab->history);
  if (!bytes.isEmpty() && ReadHistory(bytes) && history()->count() > 0) return;
  Navigate2(QString::fromStdString(tab->url));
}

// Puts back a history saved with QDataStream; false when the bytes cannot be read.
bool CMarvik_mView::ReadHistory(const QByteArray& bytes) {
  QDataStream in(bytes);
  ApplyUserAgent();
  in >> *history();
  // Restoring makes the engine's page anew, without the interceptor; its first request is
  // issued later in the event loop, so it still gets the headers.
  page()->setUrlRequestInterceptor(m_pInterceptor);
  return in.status() == QDataStream::Ok;
}

// The area also activates tabs in passing (as the window is shown, as tabs close); only a tab
// that is still the current one, and shown, once those events are over loads.
void CMarvik_mView::LoadRestoredWhenActivated() {
  connect(m_pHost->TabArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* window) {
    if (window != m_pFrame) return;
    QTimer::singleShot(0, this, [this] {
      if (m_pHost->TabArea()->currentSubWindow() == m_pFrame && m_pFrame->isVisible()) LoadRestored();
    });
  });
}

CSavedTab CMarvik_mView::SavedTab() const {
  if (m_pRestored != nullptr) return *m_pRestored;
  return {url().toString().toStdString(), title().toStdString(), HistoryBytes().toStdString()};
}

// The tab's back and forward history as QDataStream writes it, for a saved session and for a
// closed tab alike.
QByteArray CMarvik_mView::HistoryBytes() const {
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << *history();
  return bytes;
}

// The notices are checked in the background: a slow notices server never holds up a tab. The
// check starts once the page has loaded, so that it does not compete with it.
void CMarvik_mView::CheckNoticesAfterLoad() {
  RunAfterFirstLoad(this, [this] {
    CNoticeDlg::CheckInBackground(m_pDocument->GetSettings(), this, [this](bool news) {
      if (news) AskToShowNotices();
    });
  });
}

void CMarvik_mView::RunAfterFirstLoad(QObject* context, std::function<void()> work) {
  auto pending = std::make_shared<std::function<void()>>(std::move(work));
  const auto runOnce = [pending] {
    if (*pending) std::exchange(*pending, nullptr)();
  };
  // Queued: the work starts after everything else that the end of the load sets off.
  connect(this, &QWebEngineView::loadFinished, context, runOnce,
          static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  QTimer::singleShot(kFirstLoadWaitMs, context, runOnce);
}

void CMarvik_mView::AskToShowNotices() {
  const QString caption = res::LoadText(res::IDS_APP_NAME);
  const auto answer = QMessageBox::question(m_pHost->DialogParent(), caption, QStringLiteral("バージョンアップしてます。\n情報を表示しますか？"),
                                            QMessageBox::Yes | QMessageBox::No);
  if (answer == QMessageBox::Yes) m_pHost->ToggleNoticeDialog();
}

void CMarvik_mView::Navigate2(const QString& text) {
  LoadWithHeaders(QUrl::fromUserInput(text));
}

// The engine makes a page anew when it takes over a window the page's opener asked for, or a
// saved history, and the new one has no interceptor: it is put back before every load.
void CMarvik_mView::LoadWithHeaders(const QUrl& url) {
  ApplyUserAgent();
  page()->setUrlRequestInterceptor(m_pInterceptor);
  load(url);
}

void CMarvik_mView::ApplyUserAgent() {
  SetConfiguredUserAgent(res::FromCp932(HeaderValue(m_pDocument->GetRequestHeaders(), "User-Agent")));
}

// A link the page follows carries the page's referrer policy, which may refuse any other
// referrer (and the engine then fails the load); while a Referer is configured, a link to an
// http or https page is loaded again as the tab's own navigation, whose policy is known. Other
// schemes stay the page's (a page may not open local files or data: pages itself), and so does
// a link to which nothing of the configured value could go.
bool CMarvik_mView::HandleLinkClicked(const QUrl& url) {
  const std::string referer = HeaderValue(m_pDocument->GetRequestHeaders(), "Referer");
  if (UsableReferrer(res::FromCp932(referer), url).isEmpty()) return false;
  QTimer::singleShot(0, this, [this, url] { LoadWithHeaders(url); });
  return true;
}

void CMarvik_mView::OnGoHome() {
  CAppSettings* settings = m_pDocument->GetSettings();
  if (settings->GetHomeMode() == 0) {
    LoadWithHeaders(QUrl(QString::fromLatin1(kSystemStartPage)));
  } else {
    Navigate2(res::FromCp932(settings->GetHomeURL()));
  }
}

void CMarvik_mView::OnTitleChange(const QString& text) { m_pDocument->SetFrameTitle(m_pFrame, m_title.For(text, url())); }

// The history has its new entry by now: back and forward get their state.
void CMarvik_mView::OnNavigateComplete(const QUrl& address) {
  m_pHost->SetAddressText(address.toString());
  m_pHost->RequestIdleUpdate();
}

// Activating a tab while the focus is outside the tabs passes it through the tab being left
// first; only a focus that is still here once the activation is over counts.
void CMarvik_mView::HandleFocusChanged(QWidget* old, QWidget* now) {
  const auto inside = [this](const QWidget* widget) {
    return widget != nullptr && (widget == this || isAncestorOf(widget));
  };
  if (!inside(now) || inside(old)) return;
  QTimer::singleShot(0, this, [this, inside] {
    if (inside(QApplication::focusWidget())) m_pHost->SetAddressText(url().toString());
  });
}

QWebEnginePage* CMarvik_mView::OnNewWindow(QWebEnginePage::WebWindowType type) {
  CMarvik_mView* view =
      type == QWebEnginePage::WebBrowserBackgroundTab ? m_pHost->OpenBackgroundTab() : m_pHost->OpenNewTab();
  return view != nullptr ? view->page() : nullptr;
}

CFindBar* CMarvik_mView::FindBar() {
  if (m_pFindBar == nullptr) {
    m_pFindBar = new CFindBar(this);
    m_pFrame->AddBottomBar(m_pFindBar);
  }
  return m_pFindBar;
}

// A page's full screen (a video) is granted: the frame shows only the page until it ends.
void CMarvik_mView::OnFullScreenRequested(QWebEngineFullScreenRequest request) {
  request.accept();
  m_bPageFullScreen = request.toggleOn();
  m_pHost->SetPageFullScreen(m_bPageFullScreen);
  m_pHost->RequestIdleUpdate();
}

void CMarvik_mView::OnTabClosing() {
  if (m_bPageFullScreen) {
    m_bPageFullScreen = false;
    m_pHost->SetPageFullScreen(false);
  }
  if (history()->count() == 0) return;
  m_pHost->RememberClosedTab(m_title.LinkTitle(), HistoryBytes());
}

void CMarvik_mView::RestoreHistory(const QString& linkTitle, const QByteArray& bytes) {
  SetLinkTitle(linkTitle);
  ReadHistory(bytes);
}

// The engine's menu, with the link entries of this program in place of the engine's own.
void CMarvik_mView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  AddLinkEntries(menu, this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void CMarvik_mView::OnFileOpen() {
  const QString path = AskForFileToOpen(m_pHost->DialogParent());
  if (!path.isEmpty()) Navigate2(path);
}

// Prints on the program's one printer, as print setup left it; one print at a time, since the
// engine keeps using the printer until the print has finished.
void CMarvik_mView::OnFilePrint() {
  CSharedPrinter& printer = m_pHost->SharedPrinter();
  if (!printer.IsBusy()) {
    QPrintDialog dialog(&printer.Printer(), m_pHost->DialogParent());
    if (dialog.exec() != QDialog::Accepted) return;
    if (printer.Print(this)) return;
  }
  marvik::Notifier().ShowMessage(CSharedPrinter::kBusyMessage);
}

void CMarvik_mView::PrintTo(QPrinter* printer) { print(printer); }

void CMarvik_mView::OnFileSaveAs() {
  const QString path = QFileDialog::getSaveFileName(m_pHost->DialogParent(), QString(), QString(),
                                                    QStringLiteral("htmlファイル (*.html *.htm)"));
  if (!path.isEmpty()) SavePageTo(path);
}

void CMarvik_mView::SavePageTo(const QString& path) {
  page()->save(path, QWebEngineDownloadRequest::SingleHtmlSaveFormat);
}
