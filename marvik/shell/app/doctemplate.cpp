#include "marvik/shell/app/doctemplate.h"

#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"

#include <QMdiArea>

CMarvik_mDoc* CMultiDocTemplate::OpenDocumentFile(CMainFrame* mainFrame, const QString& path) {
  auto* document = new CMarvik_mDoc(mainFrame);
  const bool ready = path.isEmpty() ? document->OnNewDocument() : document->OnOpenDocument(path);
  if (!ready || CreateNewFrame(mainFrame, document) == nullptr) {
    delete document;
    return nullptr;
  }
  return document;
}

CChildFrame* CMultiDocTemplate::CreateNewFrame(CMainFrame* mainFrame, CMarvik_mDoc* document) {
  return CreateFrame(mainFrame, document, nullptr);
}

CChildFrame* CMultiDocTemplate::OpenRestoredTab(CMainFrame* mainFrame, const CSavedTab& tab) {
  auto* document = new CMarvik_mDoc(mainFrame);
  CChildFrame* frame = document->OnNewDocument() ? CreateFrame(mainFrame, document, &tab) : nullptr;
  if (frame == nullptr) delete document;
  return frame;
}

CChildFrame* CMultiDocTemplate::CreateFrame(CMainFrame* mainFrame, CMarvik_mDoc* document, const CSavedTab* restored) {
  auto* frame = new CChildFrame(document);
  auto* view = new CMarvik_mView(mainFrame, frame, document);
  if (restored != nullptr) view->SetRestoredTab(*restored);
  frame->SetView(view);
  mainFrame->MdiClient()->addSubWindow(frame);
  frame->show();
  mainFrame->MdiClient()->setActiveSubWindow(frame);
  view->OnInitialUpdate();
  mainFrame->RequestIdleUpdate();
  return frame;
}
