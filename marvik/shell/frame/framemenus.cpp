/*
 * Builds two sets of menus once, then swaps which set sits in the menu bar as a tab becomes active
 * or none is. The menus with recent files and open windows are recognised by the id of one of
 * their entries and refilled at each opening, after the entries of the last opening are gone.
 * Recent files run as commands through CCommandActions, while window entries act on the MDI area
 * directly.
 */
#include "marvik/shell/frame/framemenus.h"

#include "marvik/res/menus.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/commandactions.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <utility>

CFrameMenus::CFrameMenus(QMenuBar* bar, CCommandActions& commands, QMdiArea* area,
                         std::function<QStringList()> recentFiles)
    : QObject(bar), m_pBar(bar), m_commands(commands), m_pArea(area), m_recentFiles(std::move(recentFiles)) {
  // Both sets are in the bar after these two calls; the first Update takes one out.
  m_mainMenus = m_commands.BuildMenuBar(bar, res::MainFrameMenu());
  m_tabMenus = m_commands.BuildMenuBar(bar, res::TabMenu());
  for (QMenu* menu : m_mainMenus) menu->setObjectName(QStringLiteral("128"));
  for (QMenu* menu : m_tabMenus) menu->setObjectName(QStringLiteral("129"));
  for (const auto* menus : {&m_mainMenus, &m_tabMenus}) {
    for (QMenu* menu : *menus) {
      const auto& actions = menu->actions();
      for (QAction* action : actions) {
        const int id = action->data().toInt();
        if (id == res::ID_FILE_MRU_FILE1) {
          connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateRecentFileMenu(menu); });
        } else if (id == res::ID_WINDOW_NEW) {
          connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateWindowMenu(menu); });
        }
      }
    }
  }
}

void CFrameMenus::Update(bool tabActive) {
  const int id = tabActive ? res::IDR_MARVIKTYPE : res::IDR_MAINFRAME;
  if (id == m_nMenuId) return;
  m_nMenuId = id;
  // Only the menu in use sits in the bar: the bar's Alt+letter keys belong to every popup it
  // holds, hidden or not, and the two menus share their letters.
  for (QMenu* menu : tabActive ? m_mainMenus : m_tabMenus) m_pBar->removeAction(menu->menuAction());
  // On the first call these menus are in the bar already; adding one again moves it to the end, so
  // their order holds.
  for (QMenu* menu : tabActive ? m_tabMenus : m_mainMenus) m_pBar->addAction(menu->menuAction());
}

// The recent files take the place of the grayed placeholder while there are any.
void CFrameMenus::UpdateRecentFileMenu(QMenu* menu) {
  for (QAction* action : m_recentFileActions) {
    // Remove deletes the action only later, so it has to leave the menu here or it would still
    // show beside the new entries. The first old entry also shares its id with the placeholder
    // searched for below.
    menu->removeAction(action);
    m_commands.Remove(action);
  }
  m_recentFileActions.clear();
  QAction* placeholder = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->data().toInt() == res::ID_FILE_MRU_FILE1) placeholder = action;
  }
  if (placeholder == nullptr) return;
  const QStringList files = m_recentFiles();
  for (int i = 0; i < files.size(); ++i) {
    // The first file gets ID_FILE_MRU_FILE1 and a text like "&1 name", the second the next id and
    // "&2 name", so the command id tells which file was chosen.
    QAction* action = m_commands.Create(res::ID_FILE_MRU_FILE1 + i, QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]));
    menu->insertAction(placeholder, action);
    m_recentFileActions.push_back(action);
  }
  placeholder->setVisible(files.isEmpty());
  // The UpdateAll that BuildMenu connected to this menu's opening was connected earlier and has
  // run already, before these actions existed.
  m_commands.UpdateAll();
}

// The list of open windows at the end of the window menu; the active one is checked.
void CFrameMenus::UpdateWindowMenu(QMenu* menu) {
  for (QAction* action : m_windowListActions) {
    menu->removeAction(action);
    action->deleteLater();
  }
  m_windowListActions.clear();
  const QList<QMdiSubWindow*> windows = m_pArea->subWindowList();
  if (windows.isEmpty()) return;
  // The separator joins the list too, so the next opening deletes it along with the entries.
  m_windowListActions.push_back(menu->addSeparator());
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* window = windows[i];
    QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(window->windowTitle()));
    action->setCheckable(true);
    action->setChecked(window == m_pArea->currentSubWindow());
    // The entries stay until the menu opens again, and a window may be deleted before that; the
    // QPointer is then null and the entry does nothing.
    connect(action, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
      if (window) m_pArea->setActiveSubWindow(window);
    });
    m_windowListActions.push_back(action);
  }
}
