#pragma once

#include <QMainWindow>
#include <QTimer>

#include "marvik/shell/tabstrip/mditabclient.h"

class CTabBar;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

// Main window base with an MDI area of child windows and a tab strip across the top, one tab
// per child. The derived main frame adds menus, bars and commands.
class CMDITabFrameWnd : public QMainWindow {
  Q_OBJECT

 public:
  explicit CMDITabFrameWnd(QWidget* parent = nullptr);
  ~CMDITabFrameWnd() override;

  // Creates the tab strip as the lowest row of the top bar area and starts following the
  // MDI area's children. Returns 0, or -1 when the strip cannot be set up.
  int CreateTabBar();

  // Activate the next / previous child in the MDI area's own order; the strip follows.
  void OnNextTab();
  void OnPrevTab();

  QMdiArea* MdiClient() const { return m_pMdiArea; }
  CTabBar* TabBar() const { return m_wndTabBar; }

 protected:
  // Adds `bar` as a row of its own in the top bar area, above the tab strip once that exists
  // (a bar added with addToolBar after the strip would share the strip's row).
  void AddBarRow(QToolBar* bar);

 private:
  void RequestSync();
  void HandleChildAdded(QMdiSubWindow* child);
  void HandleSyncTimer();

  CTabBar* m_wndTabBar = nullptr;  // owned through its row, once created
  CMDITabClient m_wndMDIClient;
  QMdiArea* m_pMdiArea;            // the central widget
  QToolBar* m_pTabRow = nullptr;   // the bar row that holds the strip
  QTimer m_syncTimer;              // one sync per burst of changes
};
