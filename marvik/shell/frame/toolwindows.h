#pragma once

#include <QObject>
#include <QString>
#include <functional>

class CAppSettings;
class CDebugDlg;
class CDownloadWindow;
class CIndexStore;
class CNoticeDlg;
class QWidget;

// The main window's modeless tool windows: the notices, the debug window and the downloads.
// Each is absent until its command first shows it; the notices and the debug window go again
// with the next use of their command; the downloads window comes forward whenever a download
// starts.
class CToolWindows final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CToolWindows)

 public:
  // The windows' parent is `window` (this object's too); the stores are borrowed; a link of the
  // notices goes to `openInNewTab`.
  CToolWindows(QWidget* window, CAppSettings* settings, CIndexStore* indexStore,
               std::function<void(const QString& url)> openInNewTab);

  // Opens the notices window once info.dat has been fetched (in the background), or closes the
  // open one, keeping its place for the next time. Returns 0.
  int ToggleNotices();
  // Opens the debug window, or closes the open one.
  void ToggleDebug();
  // Brings the downloads window forward, making it the first time.
  void ShowDownloads();
  // The downloads window, null until it is first shown.
  CDownloadWindow* DownloadWindow() const { return m_pDownloadWnd; }

 private:
  QWidget* m_pWindow;
  CAppSettings* m_pSettings;
  CIndexStore* m_pIndexStore;
  std::function<void(const QString& url)> m_openInNewTab;
  CDebugDlg* m_pDebugDlg = nullptr;
  CNoticeDlg* m_pNoticeDlg = nullptr;
  CDownloadWindow* m_pDownloadWnd = nullptr;  // a child of the window once made
};
