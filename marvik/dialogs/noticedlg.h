#pragma once

#include "marvik/settings/rect.h"

#include <QDialog>
#include <functional>
#include <map>
#include <string>

class CAppSettings;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

// The modeless notices window "お知らせ": shows info.dat as an outline of headings, sub-headings
// and entries and, after a question, opens the link of a node in a new tab. Esc and the close
// box do not close it: they ask the owner (the cancel handler) to, so that the owner's toggle
// stays the one way the window goes. The static checks run the download off the UI thread.
class CNoticeDlg final : public QDialog {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CNoticeDlg)

 public:
  // Opens a URL (UTF-16) in a new browser tab.
  using OpenFunction = std::function<void(const QString& url)>;

  // Lays the window out from its template, hidden. `parent` is the frame, or nullptr for an
  // object that is never shown; `openInNewTab` receives the links the user chooses to open.
  CNoticeDlg(QWidget* parent, OpenFunction openInNewTab);
  ~CNoticeDlg() override;

  // The operations below are virtual in this order.

  // Download(url), then the stamp of info.dat (see CNoticeFile::ReadStamp) into the held stamp.
  // 0 when it differs from `stamp`; -1 when it is equal, when the server answered with an error
  // status, or when no info.dat exists (see CNoticeFile::CheckStamp). Blocks.
  virtual int CheckStamp(const std::string& url, const std::string& stamp);
  // The stamp last read, by CheckStamp or FillTree (code page 932).
  virtual std::string GetStamp() const;
  // Downloads `url` into info.dat in the data folder, blocking; a failed download, or an error
  // answer, keeps the earlier copy. Returns 0 whatever the outcome.
  virtual int Download(const std::string& url);
  // Cuts the link suffix, from the first "(" on, off `line` and records its URL under the cut
  // line without its first byte. A line without "(" is left alone.
  virtual void ParseLink(std::string& line);
  // Refills the tree from the outline of info.dat (CNoticeOutline) and records its links; the
  // outline's stamp, when it has one, becomes the held stamp. -1, with the tree empty, when the
  // file cannot be read. A file beyond the outline's bounds shows its first part, and a line
  // under the tree says that only so many entries are shown.
  virtual int FillTree();
  // Places the tree at 0,0 with this size, less the line under it while that is shown.
  virtual void FitTree(int width, int height);

  // The line under the tree that says the notices were cut; hidden while they were not.
  const QLabel* TruncatedNote() const { return m_pTruncatedNote; }

  // The window's rectangle in screen pixels (the client area, as applied by Open). Set before
  // Open; a rectangle without width or height keeps the template's size and the default
  // placement. Holds the window's rectangle after the user closed it with Esc or the close box.
  void SetWindowRect(const CRect& rc) { m_rcWindow = rc; }
  const CRect& WindowRect() const { return m_rcWindow; }

  // Called, from the event loop and never from inside the window's own event handling, when the
  // user presses Esc or the close box; it may delete the window. Without one, the window hides.
  void SetCancelHandler(std::function<void()> handler) { m_cancel = std::move(handler); }

  // The first opening fills the tree from info.dat and applies the window rectangle; every
  // call shows the window. Showing it by other means does the first part as well. When info.dat
  // cannot be read the window opens empty and a message box names the file.
  void Open();

  // Downloads `url` into info.dat on the notices' own thread (one download after another, in the
  // order asked), then calls `done` on the UI thread. `done` is dropped when `context` is
  // destroyed first; the download still runs to its end (CNetDownloader::Shutdown ends it early).
  // The thread is joined as the application object is destroyed.
  static void FetchInBackground(const std::string& url, QObject* context, std::function<void()> done);

  // The start-up notices check without blocking. With the "AutoCheck" setting off, no network
  // access at all and done(false). Otherwise the notices URL and the last-seen ID are read now,
  // info.dat is downloaded and its stamp read on the notices' own thread, and back on the UI
  // thread a stamp that differs from the ID (as it is then: another check may have stored it
  // meanwhile) becomes the new ID before done(true). No info.dat at all gives done(false).
  // `done` is always called from the event loop, never from inside this call, and is dropped
  // when `context` is destroyed first. `settings` must outlive `context`.
  static void CheckInBackground(CAppSettings* settings, QObject* context, std::function<void(bool news)> done);

 public Q_SLOTS:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void OnInitDialog();
  QTreeWidgetItem* InsertNode(QTreeWidgetItem* parent, const std::string& text, bool hasChildren);
  void HandleItemDoubleClicked(QTreeWidgetItem* item);

  CRect m_rcWindow;
  QTreeWidget* m_tree = nullptr;  // control 1013 of the template; a child of the window
  QLabel* m_pTruncatedNote = nullptr;  // a child of the window
  QWidget* m_pParent = nullptr;  // the frame given at construction, also the Qt parent
  std::string m_strStamp;
  int m_bInitialized = 0;  // 1 once the first opening began; resizing the tree waits for it
  std::string m_strInfoPath;
  std::map<std::string, std::string> m_mapLinks;  // node text -> URL, both code page 932
  OpenFunction m_openInNewTab;
  std::function<void()> m_cancel;
};
