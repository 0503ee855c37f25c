#include "marvik/shell/frame/childframe.h"

#include "marvik/res/images.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QVBoxLayout>

CChildFrame::CChildFrame(CMarvik_mDoc* document) : m_pDocument(document) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(res::DocumentIcon());
  m_pDocument->AddFrame(this);
  // Ctrl+W is the window's 閉じる; the child's own window menu keeps its other close keys.
  if (QMenu* menu = systemMenu()) {
    const QKeySequence ctrlW(Qt::CTRL | Qt::Key_W);
    for (QAction* action : menu->actions()) {
      QList<QKeySequence> keys = action->shortcuts();
      if (keys.removeAll(ctrlW) > 0) action->setShortcuts(keys);
    }
  }
}

CChildFrame::~CChildFrame() { m_pDocument->RemoveFrame(this); }

// The view sits in a pane of its own so that bars can go below it; the pane hands the focus on
// to the view, so activating the tab still focuses the page.
void CChildFrame::SetView(CMarvik_mView* view) {
  m_pView = view;
  auto* pane = new QWidget;
  m_pLayout = new QVBoxLayout(pane);
  m_pLayout->setContentsMargins(0, 0, 0, 0);
  m_pLayout->setSpacing(0);
  m_pLayout->addWidget(view);
  pane->setFocusProxy(view);
  setWidget(pane);
}

void CChildFrame::AddBottomBar(QWidget* bar) {
  if (m_pLayout != nullptr) m_pLayout->addWidget(bar);
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  QMdiSubWindow::closeEvent(event);
  if (event->isAccepted()) Q_EMIT closing();
}
