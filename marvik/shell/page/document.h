#pragma once

#include "marvik/shell/frame/commandtarget.h"

#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

class CAppSettings;
class CChildFrame;
class CIndexStore;
class IDocumentHost;

// The document of one browser tab. It holds no page content (the view's browser does); it
// borrows the two stores from the window that holds it, composes the request headers of every page
// navigation, and its title is the tab's title.
class CMarvik_mDoc final : public QObject, public CCommandTarget {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CMarvik_mDoc)

 public:
  explicit CMarvik_mDoc(IDocumentHost* host);
  ~CMarvik_mDoc() override;

  // The header block: "Referer:" + value + "\n" when the Referer mode is 1, then
  // "User-Agent:" + value; no blank after the colons, LF between the lines, none at the end.
  virtual std::string GetRequestHeaders();
  // The start-up check for new notices: 0 when there is news, -1 otherwise.
  virtual int CheckNotices();
  virtual CIndexStore* GetIndexStore();
  virtual CAppSettings* GetSettings();

  // Takes the stores from the host. Returns false when that is not possible.
  bool OnNewDocument();
  // As OnNewDocument, for a document opened from a file: remembers the file's path.
  bool OnOpenDocument(const QString& path);
  // Closes every frame of the document; the document goes with its last frame.
  void OnCloseDocument();

  // The title of every frame of the document.
  void SetTitle(const QString& title);
  // The title of the page that `frame` shows; the other frames keep theirs. The document's
  // title becomes `title` too.
  void SetFrameTitle(const CChildFrame* frame, const QString& title);
  const QString& GetTitle() const { return m_strTitle; }
  const QString& GetPathName() const { return m_strPathName; }
  bool IsModified() const { return m_bModified; }
  void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

  // The frames that show this document, in creation order. Frames add and remove themselves.
  void AddFrame(CChildFrame* frame);
  void RemoveFrame(CChildFrame* frame);
  const std::vector<CChildFrame*>& Frames() const { return m_frames; }

 Q_SIGNALS:
  void titleChanged();

 private:
  void UpdateFrameTitles();

  CIndexStore* m_pIndexStore = nullptr;
  CAppSettings* m_pSettings = nullptr;
  IDocumentHost* m_pHost;
  QString m_strTitle;
  QString m_strPathName;
  bool m_bModified = false;
  std::vector<CChildFrame*> m_frames;
  // Per frame, the title of the page it shows; a frame without one shows m_strTitle.
  std::map<const CChildFrame*, QString> m_frameTitles;
};
