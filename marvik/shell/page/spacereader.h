#pragma once

#include <QObject>
#include <functional>

class QKeyEvent;
class QWebEngineView;

// Space reads on in a tab's page: it scrolls the page down by a page (Shift+Space: up), and at
// the page's end it calls `atEnd` (the frame opens the next article). In a text field, a button
// or any other control of the page, and in a frame inside the page, Space keeps the meaning the
// page gives it. The page is asked in the engine's own script world, which the page's scripts
// cannot reach.
class CSpaceReader final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CSpaceReader)

 public:
  // Watches the keys of `view`'s page (the engine's input widget, whenever it makes a new one).
  CSpaceReader(QWebEngineView* view, std::function<void()> atEnd);

  // Reads on in `view` as Space does with the focus outside the page (the tree): the page's own
  // focused control does not count. `atEnd` runs later, when the page answers.
  static void ReadOn(QWebEngineView* view, bool back, const std::function<void()>& atEnd);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What the page did with a Space: scrolled, was at its end, or left it to its focused control.
  enum class Outcome { Scrolled, AtEnd, Control };
  static void Ask(QWebEngineView* view, bool back, bool fromPage, const std::function<void(Outcome)>& done);
  bool HandleKey(QObject* watched, const QKeyEvent& key);

  QWebEngineView* m_pView;
  std::function<void()> m_atEnd;
  bool m_bPassing = false;  // a Space handed back to the page's control is on its way
};
