#pragma once

#include "marvik/shell/frame/commandtarget.h"

#include <QMdiSubWindow>

class CMarvik_mDoc;
class CMarvik_mView;
class QVBoxLayout;

// The MDI child window of one browser tab: one view inside, on a document it shares with any
// other frame opened on it by the window menu, and below the view the tab's bars (the find
// bar). Deleted when closed; the view hears of the close first (closing), so the tab can be
// reopened.
class CChildFrame final : public QMdiSubWindow, public CCommandTarget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CChildFrame)

 public:
  explicit CChildFrame(CMarvik_mDoc* document);
  ~CChildFrame() override;

  CMarvik_mDoc* GetDocument() const { return m_pDocument; }
  CMarvik_mView* GetActiveView() const { return m_pView; }
  void SetView(CMarvik_mView* view);
  // Puts `bar` below the view, across the tab.
  void AddBottomBar(QWidget* bar);

 Q_SIGNALS:
  // The tab is closing: the frame goes once the event is over.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CMarvik_mDoc* m_pDocument;
  CMarvik_mView* m_pView = nullptr;
  QVBoxLayout* m_pLayout = nullptr;
};
