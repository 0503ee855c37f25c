#pragma once

#include <QWebEnginePage>

#include <functional>

// The page of one tab: windows the page asks for become new tabs (behind the current one for a
// background tab: a middle click or Ctrl+click on a link).
class CBrowserPage final : public QWebEnginePage {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CBrowserPage)

 public:
  // `newWindow` opens a tab for a window of `type` and returns its page, or null.
  using NewWindowHandler = std::function<QWebEnginePage*(WebWindowType type)>;
  CBrowserPage(QWebEngineProfile* profile, NewWindowHandler newWindow, QObject* parent);

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  NewWindowHandler m_newWindow;
};
