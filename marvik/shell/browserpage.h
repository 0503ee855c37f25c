#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab: windows the page asks for become new tabs (behind the current one for a
// background tab: a middle click or Ctrl+click on a link), and a link clicked in the page's own
// frame may be taken over by its tab (to load it as a navigation of the tab's own).
class CBrowserPage final : public QWebEnginePage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CBrowserPage)

 public:
  // `newWindow` opens a tab for a window of `type` and returns its page, or null.
  using NewWindowHandler = std::function<QWebEnginePage*(WebWindowType type)>;
  // Given the address of a link clicked in the top-level frame; true when it loads the address
  // itself, and the page's own navigation is then dropped.
  using LinkHandler = std::function<bool(const QUrl& url)>;
  CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent);

  void SetLinkHandler(LinkHandler handler) { m_linkHandler = std::move(handler); }

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

 private:
  NewWindowHandler m_newWindow;
  LinkHandler m_linkHandler;
};
