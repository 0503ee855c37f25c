#pragma once

#include <QString>

class CChildFrame;
class ITabHost;
class CMarvik_mDoc;
class CMarvik_mView;
struct CSavedTab;

// Makes the parts of a browser tab: the document, its child frame and its view, in the main
// frame's MDI area, and runs the view's initial update.
class CMultiDocTemplate final {
 public:
  explicit CMultiDocTemplate(int resourceId) : m_nResourceId(resourceId) {}

  // A new tab: a new document (for the file at `path` when it is not empty), frame and view;
  // the new frame becomes the active one. Returns the document, or null on failure.
  CMarvik_mDoc* OpenDocumentFile(ITabHost* host, const QString& path);
  // A further frame and view on an existing document (the window menu's new window).
  CChildFrame* CreateNewFrame(ITabHost* host, CMarvik_mDoc* document);
  // A new tab for a tab of a saved session: titled, nothing loaded yet (see
  // CMarvik_mView::SetRestoredTab). Returns its frame, or null on failure.
  CChildFrame* OpenRestoredTab(ITabHost* host, const CSavedTab& tab);
  int ResourceId() const { return m_nResourceId; }

 private:
  CChildFrame* CreateFrame(ITabHost* host, CMarvik_mDoc* document, const CSavedTab* restored);

  int m_nResourceId;
};
