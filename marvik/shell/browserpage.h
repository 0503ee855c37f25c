#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab: windows the page asks for become new tabs.
class CBrowserPage final : public QWebEnginePage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CBrowserPage)

 public:
  // `newWindow` opens a tab and returns its page, or null.
  using NewWindowHandler = std::function<QWebEnginePage*()>;
  CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent);

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  NewWindowHandler m_newWindow;
};
