#pragma once

#include <QObject>
#include <QStringList>
#include <functional>
#include <vector>

class CCommandActions;
class QAction;
class QMdiArea;
class QMenu;
class QMenuBar;

// The main window's menu bar: menu 128 while no tab is active, menu 129 while one is. The
// recent files take the place of the file menu's placeholder, and the window menu ends with the
// list of open windows, both filled in as their menu opens.
class CFrameMenus final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CFrameMenus)

 public:
  // Builds both menus into `bar` (the parent); `area` holds the windows, `recentFiles` gives
  // the recent files, newest first.
  CFrameMenus(QMenuBar* bar, CCommandActions& commands, QMdiArea* area, std::function<QStringList()> recentFiles);

  // Shows menu 129 when `tabActive`, menu 128 otherwise.
  void Update(bool tabActive);
  // The menu shown: res::IDR_MARVIKTYPE or res::IDR_MAINFRAME (0 before the first Update).
  int CurrentMenuId() const { return m_nMenuId; }

 private:
  void UpdateRecentFileMenu(QMenu* menu);
  void UpdateWindowMenu(QMenu* menu);

  QMenuBar* m_pBar;
  CCommandActions& m_commands;
  QMdiArea* m_pArea;
  std::function<QStringList()> m_recentFiles;
  std::vector<QMenu*> m_mainMenus;  // menu 128
  std::vector<QMenu*> m_tabMenus;   // menu 129
  std::vector<QAction*> m_windowListActions;
  std::vector<QAction*> m_recentFileActions;
  int m_nMenuId = 0;
};
