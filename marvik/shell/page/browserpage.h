#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab: windows the page is let open become new tabs (behind the current one for
// a background tab: a middle click or Ctrl+click on a link). It tells its watchers of every
// top-level navigation before it starts, lets them take console messages meant for them, and a
// link clicked in the page's own frame may be taken over by its tab (to load it as a navigation
// of the tab's own).
class CBrowserPage final : public QWebEnginePage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CBrowserPage)

 public:
  // `newWindow` opens a tab for a window of `type` and returns its page, or null.
  using NewWindowHandler = std::function<QWebEnginePage*(WebWindowType type)>;
  // True when the message was the filter's own (it is then not logged).
  using ConsoleFilter = std::function<bool(const QString& message)>;
  // Given the address of a link clicked in the top-level frame; true when it loads the address
  // itself, and the page's own navigation is then dropped.
  using LinkHandler = std::function<bool(const QUrl& url)>;
  CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent);

  void SetConsoleFilter(ConsoleFilter filter) { m_consoleFilter = std::move(filter); }
  void SetLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

 Q_SIGNALS:
  // The tab is about to load `url` as its page (not in a frame of it).
  void mainFrameNavigationRequested(const QUrl& url);

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                const QString& sourceID) override;

 private:
  NewWindowHandler m_newWindow;
  ConsoleFilter m_consoleFilter;
  LinkHandler m_linkHandler;
};
