/*
 * Joins two requests, the window's and the page's, into one full-screen state. When the page's
 * ends while the window's is still on, the bars return but the window stays full screen.
 */
#include "marvik/shell/frame/fullscreen.h"

#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

void CFullScreen::ToggleWindow() {
  m_bWindow = !m_bWindow;
  Apply();
}

void CFullScreen::SetPage(bool on) {
  if (on == m_bPage) return;
  m_bPage = on;
  if (on) {
    // Every bar around the page goes, and comes back as it was.
    QList<QWidget*> bars{m_pWindow->menuBar(), m_pWindow->statusBar()};
    for (QToolBar* bar : m_pWindow->findChildren<QToolBar*>(Qt::FindDirectChildrenOnly)) bars.append(bar);
    for (QDockWidget* dock : m_pWindow->findChildren<QDockWidget*>(Qt::FindDirectChildrenOnly)) bars.append(dock);
    for (QWidget* bar : bars) {
      // A bar that was hidden already is not listed, so the end of the page's full screen does not
      // bring it up.
      if (bar == nullptr || bar->isHidden()) continue;
      m_hidden.append(bar);
      bar->hide();
    }
  } else {
    for (const QPointer<QWidget>& bar : std::as_const(m_hidden)) {
      if (bar) bar->show();
    }
    m_hidden.clear();
  }
  Apply();
}

void CFullScreen::Apply() {
  const bool full = m_bWindow || m_bPage;
  if (full == m_pWindow->isFullScreen()) return;
  if (full) {
    // Read before the change, so that a maximized window comes back maximized.
    m_before = m_pWindow->windowState();
    m_pWindow->setWindowState((m_before & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
  } else {
    m_pWindow->setWindowState(m_before & ~Qt::WindowFullScreen);
  }
}
