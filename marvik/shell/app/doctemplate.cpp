/*
 * Builds a tab in two stages: a document is made and prepared, then CreateFrame joins a frame and
 * a view to it and shows them in the host's MDI area. New tabs, further windows on a document and
 * restored tabs all go through CreateFrame, and differ in the document and saved state they pass.
 * The functions that create a document also delete it when a stage fails.
 */
#include "marvik/shell/app/doctemplate.h"

#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/page/tabhost.h"
#include "marvik/shell/session/sessionkeeper.h"

#include <QMdiArea>

CMarvik_mDoc* CMultiDocTemplate::OpenDocumentFile(ITabHost* host, const QString& path) {
  auto* document = new CMarvik_mDoc(host);
  const bool ready = path.isEmpty() ? document->OnNewDocument() : document->OnOpenDocument(path);
  if (!ready || CreateNewFrame(host, document) == nullptr) {
    delete document;
    return nullptr;
  }
  return document;
}

CChildFrame* CMultiDocTemplate::CreateNewFrame(ITabHost* host, CMarvik_mDoc* document) {
  return CreateFrame(host, document, nullptr);
}

CChildFrame* CMultiDocTemplate::OpenRestoredTab(ITabHost* host, const CSavedTab& tab) {
  auto* document = new CMarvik_mDoc(host);
  CChildFrame* frame = document->OnNewDocument() ? CreateFrame(host, document, &tab) : nullptr;
  if (frame == nullptr) delete document;
  return frame;
}

CChildFrame* CMultiDocTemplate::CreateFrame(ITabHost* host, CMarvik_mDoc* document, const CSavedTab* restored) {
  auto* frame = new CChildFrame(document);
  auto* view = new CMarvik_mView(host, frame, document);
  // A change of the tab (address, title, history) asks for a save of the session.
  if (CSessionKeeper* keeper = host->SessionKeeper()) keeper->Watch(view);
  // Has to come before OnInitialUpdate, so that the view already holds the saved tab when its
  // first update runs.
  if (restored != nullptr) view->SetRestoredTab(*restored);
  frame->SetView(view);
  host->TabArea()->addSubWindow(frame);
  frame->show();
  host->TabArea()->setActiveSubWindow(frame);
  view->OnInitialUpdate();
  host->RequestIdleUpdate();
  return frame;
}
