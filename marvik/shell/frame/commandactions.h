#pragma once

#include "marvik/res/menus.h"
#include "marvik/shell/frame/commandtarget.h"

#include <QList>
#include <QKeySequence>
#include <QObject>
#include <functional>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QToolBar;
class QWidget;

// The actions of every command: menu items, toolbar buttons and accelerator keys carry the
// command's numeric id, run it through the command route, and show the state the route gives.
// A command that nothing on the route handles is disabled, and its keys are released so that
// the focused widget gets them (Ctrl+C copies in the page, Ctrl+V pastes in the address bar).
class CCommandActions final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CCommandActions)

 public:
  // Runs a command; false when nothing on the route handles it.
  using Router = std::function<bool(int id)>;
  // Fills the state of a command; false when nothing on the route handles it.
  using Updater = std::function<bool(int id, CCmdUI& ui)>;

  CCommandActions(QWidget* owner, Router router, Updater updater);

  // A new action for command `id` with a menu text ("&" mnemonics, "\t" before the key name);
  // its status tip and tooltip come from the string table.
  QAction* Create(int id, const QString& text);
  void Remove(QAction* action);
  // Fills `bar` with the popups of a menu resource; returns them in order.
  std::vector<QMenu*> BuildMenuBar(QMenuBar* bar, const std::vector<res::MenuEntry>& entries);
  void BuildMenu(QMenu* menu, const std::vector<res::MenuEntry>& entries);
  void BuildToolBar(QToolBar* bar, const std::vector<int>& buttons);
  // The accelerator table as window-wide shortcuts of the owner.
  void BuildAccelerators(const std::vector<res::Accelerator>& table);

  // Brings every action's enabled and checked state in line with the command route.
  void UpdateAll();
  // The actions of a command (menus, toolbar, keys).
  const std::vector<QAction*>& Actions(int id) const;
  // The keys of a command while its shortcut is active (empty while released).
  QList<QKeySequence> ActiveShortcuts(int id) const;

 private:
  void Apply(int id, std::vector<QAction*>& actions);

  QWidget* m_pOwner;
  Router m_router;
  Updater m_updater;
  std::unordered_map<int, std::vector<QAction*>> m_actions;
  std::unordered_map<int, QAction*> m_shortcutActions;
  std::unordered_map<int, QList<QKeySequence>> m_keys;
};
