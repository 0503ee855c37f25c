/*
 * Makes the notices, debug and downloads windows on demand; a null pointer stands for a window
 * that is absent. The two toggles choose by that pointer between making and deleting, while the
 * notices window's rectangle is read from the settings when it is made and written back when it
 * goes.
 */
#include "marvik/shell/frame/toolwindows.h"

#include "marvik/dialogs/debugdlg.h"
#include "marvik/dialogs/noticedlg.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/downloads/downloaditem.h"
#include "marvik/shell/downloads/downloadmanager.h"
#include "marvik/shell/downloads/downloadwindow.h"

#include <QRect>
#include <QWidget>
#include <utility>

CToolWindows::CToolWindows(QWidget* window, CAppSettings* settings, CIndexStore* indexStore,
                           std::function<void(const QString& url)> openInNewTab)
    : QObject(window),
      m_pWindow(window),
      m_pSettings(settings),
      m_pIndexStore(indexStore),
      m_openInNewTab(std::move(openInNewTab)) {
  connect(CDownloadManager::Instance(), &CDownloadManager::DownloadAdded, this, &CToolWindows::ShowDownloads);
}

int CToolWindows::ToggleNotices() {
  if (m_pNoticeDlg != nullptr) {
    const QRect g = m_pNoticeDlg->isVisible() ? m_pNoticeDlg->geometry() : QRect();
    // Right and bottom lie one past the last pixel: x 100 and width 300 give right 400, where
    // QRect::right() would give 399.
    const CRect place = g.isValid() ? CRect{g.x(), g.y(), g.x() + g.width(), g.y() + g.height()}
                                    : m_pNoticeDlg->WindowRect();
    // An empty rectangle is not stored, so the settings keep the earlier place.
    if (place.right > place.left && place.bottom > place.top) m_pSettings->SetInfoRect(place);
    // The member is already null while the destructor runs, so the next toggle makes a new window.
    delete std::exchange(m_pNoticeDlg, nullptr);
    return 0;
  }
  m_pNoticeDlg = new CNoticeDlg(m_pWindow, [this](const QString& url) { m_openInNewTab(url); });
  m_pNoticeDlg->SetWindowRect(m_pSettings->GetInfoRect());
  m_pNoticeDlg->SetCancelHandler([this] { ToggleNotices(); });
  CNoticeDlg* dialog = m_pNoticeDlg;
  CNoticeDlg::FetchInBackground(m_pSettings->GetHeadlineURL(), dialog, [dialog] { dialog->Open(); });
  return 0;
}

// Esc and its close box end the debug window at once.
void CToolWindows::ToggleDebug() {
  if (m_pDebugDlg != nullptr) {
    delete std::exchange(m_pDebugDlg, nullptr);
    return;
  }
  m_pDebugDlg = new CDebugDlg(m_pWindow, m_pIndexStore);
  m_pDebugDlg->SetCloseHandler([this] { delete std::exchange(m_pDebugDlg, nullptr); });
  m_pDebugDlg->Open();
}

void CToolWindows::ShowDownloads() {
  if (m_pDownloadWnd == nullptr) m_pDownloadWnd = new CDownloadWindow(CDownloadManager::Instance(), m_pWindow);
  m_pDownloadWnd->show();
  m_pDownloadWnd->raise();
}
