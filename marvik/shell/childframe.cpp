/*
 * Ties a tab's window to its document: the frame registers itself when built and deregisters when
 * destroyed, so the document must outlive it.
 */
#include "marvik/shell/childframe.h"

#include "marvik/res/images.h"
#include "marvik/shell/browserview.h"
#include "marvik/shell/document.h"

CChildFrame::CChildFrame(CMarvik_mDoc* document) : m_pDocument(document) {
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(res::DocumentIcon());
  m_pDocument->AddFrame(this);
}

CChildFrame::~CChildFrame() { m_pDocument->RemoveFrame(this); }

void CChildFrame::SetView(CMarvik_mView* view) {
  m_pView = view;
  setWidget(view);
}
