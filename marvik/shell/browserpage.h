#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab: windows the page is let open become new tabs (behind the current one for
// a background tab: a middle click or Ctrl+click on a link). It tells its watchers of every
// top-level navigation before it starts and lets them take console messages meant for them.
class CBrowserPage final : public QWebEnginePage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CBrowserPage)

 public:
  // `newWindow` opens a tab for a window of `type` and returns its page, or null.
  using NewWindowHandler = std::function<QWebEnginePage*(WebWindowType type)>;
  // True when the message was the filter's own (it is then not logged).
  using ConsoleFilter = std::function<bool(const QString& message)>;
  CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent);

  void SetConsoleFilter(ConsoleFilter filter) { m_consoleFilter = std::move(filter); }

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
};
