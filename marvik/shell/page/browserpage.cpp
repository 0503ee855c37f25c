/*
 * Passes the engine's callbacks to the tab's handlers first and falls back on the engine's
 * default.
 */
#include "marvik/shell/page/browserpage.h"

CBrowserPage::CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent)
    : QWebEnginePage(profile, parent), m_newWindow(std::move(newWindow)) {}

QWebEnginePage* CBrowserPage::createWindow(WebWindowType type) { return m_newWindow ? m_newWindow(type) : nullptr; }

bool CBrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
  // Emitted before the link handler decides, so watchers also hear of a click that is then refused
  // here.
  if (isMainFrame) Q_EMIT mainFrameNavigationRequested(url);
  // A load the handler starts itself does not arrive as a clicked link, so it is not handed over
  // again.
  if (isMainFrame && type == NavigationTypeLinkClicked && m_linkHandler && m_linkHandler(url)) return false;
  return QWebEnginePage::acceptNavigationRequest(url, type, isMainFrame);
}

void CBrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                            int lineNumber, const QString& sourceID) {
  if (m_consoleFilter && m_consoleFilter(message)) return;
  QWebEnginePage::javaScriptConsoleMessage(level, message, lineNumber, sourceID);
}
