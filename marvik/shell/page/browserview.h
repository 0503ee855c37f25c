#pragma once

#include "marvik/shell/frame/commandtarget.h"
#include "marvik/shell/page/tabtitle.h"

#include <QString>
#include <QWebEngineView>
#include <functional>
#include <memory>

class CChildFrame;
class CCrashRecovery;
class CFindBar;
class CPageLoadState;
class CMarvik_mDoc;
class CPageZoom;
class CPopupBlocker;
class ITabHost;
class QPrinter;
class QWebEngineFullScreenRequest;
class QWebEnginePage;
class QWebEngineUrlRequestInterceptor;
struct CSavedTab;

// The view of one browser tab: a web view that gives the tab's own navigations the configured
// Referer (while one is set, the links of its pages are loaded again as its own) and the
// profile the configured User-Agent, opens the windows a page is let open as new tabs (see
// CPopupBlocker), titles the tab (preferring the title of the link that opened the page while
// the page has none yet), reports its address to the address bar and handles the browsing
// commands. It keeps what the frame shows of its load (busy, progress), has the tab's find bar,
// and hands the frame its history when its tab closes. One class, with more public functions
// than its parts: the frame, the session keeper and the tree bar's dock each ask the tab's one
// web view.
class CMarvik_mView final : public QWebEngineView, public CCommandTarget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMarvik_mView)

 public:
  // Where "IE_Setting" goes: this platform has no system-wide start page.
  static constexpr const char* kSystemStartPage = "about:blank";
  static constexpr const char* kNewTabTitle = "Marvikβ5";

  CMarvik_mView(ITabHost* host, CChildFrame* frame, CMarvik_mDoc* document);
  ~CMarvik_mView() override;

  // Title of the link that opened the page in this tab. Returns 0.
  int SetLinkTitle(const QString& title);

  // Runs once, when the tab has been created: maximise, title, first page, notices check. A tab
  // of a restored session (see SetRestoredTab) shows its saved title and loads nothing yet.
  void OnInitialUpdate();

  // Makes this a tab of a restored session; call before OnInitialUpdate.
  void SetRestoredTab(const CSavedTab& tab);
  // Brings a restored tab's page back with its back and forward history; once, and nothing for
  // a tab that was not restored or has done so already.
  void LoadRestored();
  // Lets a restored tab load when it is first activated rather than now.
  void LoadRestoredWhenActivated();
  bool IsWaitingToLoad() const { return m_pRestored != nullptr; }
  // The tab as a saved session keeps it: a tab still waiting gives what it was restored from.
  CSavedTab SavedTab() const;
  // The start-up check for new notices, once the page being loaded has finished.
  void CheckNoticesAfterLoad();
  // Navigates to `text` as typed: an address, a host name or a file path.
  void Navigate2(const QString& text);
  void OnGoHome();
  // Loads `url` as a navigation of the tab's own, with the configured headers.
  void LoadWithHeaders(const QUrl& url);
  // Prints the page on `printer` (asynchronous; the printer must live until printFinished).
  void PrintTo(QPrinter* printer);
  // Saves the page as one HTML file.
  void SavePageTo(const QString& path);
  // Runs `work` once, when the page being loaded has finished (or failed) or after
  // kFirstLoadWaitMs, whichever comes first; not at all once `context` is gone. Work that the
  // first page does not need waits so, rather than compete with the page for the processor.
  void RunAfterFirstLoad(QObject* context, std::function<void()> work);
  static constexpr int kFirstLoadWaitMs = 1500;

  // Its tab is closing: the tab is remembered for reopening and a page's full screen ends.
  void OnTabClosing();
  // Takes over the history of a closed tab (from OnTabClosing's record) and shows its page.
  void RestoreHistory(const QString& linkTitle, const QByteArray& history);
  bool IsLoading() const;
  int LoadProgress() const;
  // The tab's find bar, made when first asked for.
  CFindBar* FindBar();
  // The page's zoom as a rounded percentage.
  int ZoomPercent() const;
  // Whether the page shown has had a window blocked that it opened without a click, and its site
  // is still not allowed.
  bool HasBlockedPopups() const;

  CMarvik_mDoc* GetDocument() const { return m_pDocument; }
  CChildFrame* GetParentFrame() const { return m_pFrame; }
  const QString& LinkTitle() const { return m_title.LinkTitle(); }

 private:
  void OnTitleChange(const QString& text);
  void OnNavigateComplete(const QUrl& url);
  bool HandleLinkClicked(const QUrl& url);
  void ApplyUserAgent();
  QWebEnginePage* OnNewWindow(QWebEnginePage::WebWindowType type);
  void OnFullScreenRequested(QWebEngineFullScreenRequest request);
  bool ReadHistory(const QByteArray& bytes);
  QByteArray HistoryBytes() const;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void AskToShowNotices();
  void OnFileOpen();
  void OnFilePrint();
  void OnFileSaveAs();
  void HandleFocusChanged(QWidget* old, QWidget* now);

  ITabHost* m_pHost;
  CChildFrame* m_pFrame;
  CMarvik_mDoc* m_pDocument;
  CTabTitle m_title;
  CFindBar* m_pFindBar = nullptr;
  QWebEngineUrlRequestInterceptor* m_pInterceptor = nullptr;  // owned by the page
  CPageLoadState* m_pLoad;  // a child of this view
  bool m_bPageFullScreen = false;
  CCrashRecovery* m_pCrashRecovery;  // a child of the page
  CPageZoom* m_pZoom = nullptr;  // a child of this view
  CPopupBlocker* m_pPopups = nullptr;  // a child of the page
  std::unique_ptr<CSavedTab> m_pRestored;  // set while a restored tab has not loaded yet
};
