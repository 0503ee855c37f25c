#pragma once

#include "marvik/shell/commandtarget.h"

#include <QMdiSubWindow>

class CMarvik_mDoc;
class CMarvik_mView;

// The MDI child window of one browser tab: one view inside, on a document it shares with any
// other frame opened on it by the window menu. Deleted when closed.
class CChildFrame final : public QMdiSubWindow, public CCommandTarget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CChildFrame)

 public:
  explicit CChildFrame(CMarvik_mDoc* document);
  ~CChildFrame() override;

  CMarvik_mDoc* GetDocument() const { return m_pDocument; }
  CMarvik_mView* GetActiveView() const { return m_pView; }
  void SetView(CMarvik_mView* view);

 private:
  CMarvik_mDoc* m_pDocument;
  CMarvik_mView* m_pView = nullptr;
};
