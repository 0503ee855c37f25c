/*
 * Turns the menu, toolbar and accelerator tables into QActions that carry a command id, and hands
 * that id to the router when one is triggered. UpdateAll asks the updater about each id and copies
 * the answer to the actions. Menu and toolbar actions sit in one map and key actions in another,
 * because a command that is off only grays the former but takes the keys away from the latter.
 */
#include "marvik/shell/frame/commandactions.h"

#include "marvik/res/images.h"
#include "marvik/res/qcodepage.h"
#include "marvik/res/stringtable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidget>
#include <algorithm>

namespace {

// A prompt of the string table as plain text: the table writes "&" as "&&", as menu texts do,
// but a status prompt or a tooltip shows its text as it is.
QString PromptText(const std::string& text) {
  return res::Tr(text).replace(QStringLiteral("&&"), QStringLiteral("&"));
}

}  // namespace

CCommandActions::CCommandActions(QWidget* owner, Router router, Updater updater)
    : QObject(owner), m_pOwner(owner), m_router(std::move(router)), m_updater(std::move(updater)) {}

QAction* CCommandActions::Create(int id, const QString& text) {
  auto* action = new QAction(text, m_pOwner);
  action->setData(id);
  action->setObjectName(QString::number(id));
  action->setStatusTip(PromptText(res::PromptStatusText(id)));
  const QString tip = PromptText(res::PromptTooltip(id));
  if (!tip.isEmpty()) action->setToolTip(tip);
  connect(action, &QAction::triggered, this, [this, id] { m_router(id); });
  // One id can have several actions, such as a menu item and a toolbar button; the list lets Apply
  // reach them together.
  m_actions[id].push_back(action);
  return action;
}

// For actions made by Create, whose data names the list to search. The pointer leaves the list at
// once, so UpdateAll cannot reach a deleted action, while deleteLater lets an action be removed
// even from within its own triggered signal.
void CCommandActions::Remove(QAction* action) {
  auto& list = m_actions[action->data().toInt()];
  list.erase(std::remove(list.begin(), list.end(), action), list.end());
  action->deleteLater();
}

std::vector<QMenu*> CCommandActions::BuildMenuBar(QMenuBar* bar, const std::vector<res::MenuEntry>& entries) {
  std::vector<QMenu*> popups;
  for (const res::MenuEntry& entry : entries) {
    QMenu* menu = bar->addMenu(res::Tr(entry.text));
    BuildMenu(menu, entry.entries);
    popups.push_back(menu);
  }
  return popups;
}

void CCommandActions::BuildMenu(QMenu* menu, const std::vector<res::MenuEntry>& entries) {
  // A menu shows the current state of its items when it opens, as well as at idle time.
  connect(menu, &QMenu::aboutToShow, this, &CCommandActions::UpdateAll);
  for (const res::MenuEntry& entry : entries) {
    switch (entry.kind) {
      case res::MenuEntry::Kind::Separator: menu->addSeparator(); break;
      // The call for the submenu connects its own aboutToShow, so opening it refreshes the states
      // again.
      case res::MenuEntry::Kind::Popup: BuildMenu(menu->addMenu(res::Tr(entry.text)), entry.entries); break;
      case res::MenuEntry::Kind::Item: {
        QAction* action = Create(entry.id, res::Tr(entry.text));
        // Apply reads this mark on every update and keeps the item disabled even when the route
        // handles its command.
        if (entry.grayed) action->setProperty("grayed", true);
        menu->addAction(action);
        break;
      }
    }
  }
}

void CCommandActions::BuildToolBar(QToolBar* bar, const std::vector<int>& buttons) {
  for (int id : buttons) {
    if (id == 0) {
      bar->addSeparator();
      continue;
    }
    // The tooltip serves as the action's text here and keeps its "&&", since an action text takes
    // a single "&" as a mnemonic mark.
    QAction* action = Create(id, res::Tr(res::PromptTooltip(id)));
    action->setIcon(res::CommandIcon(id));
    bar->addAction(action);
  }
}

void CCommandActions::BuildAccelerators(const std::vector<res::Accelerator>& table) {
  for (const res::Accelerator& accelerator : table) {
    // Keys are gathered by id first, so a command listed twice in the table gets one action with
    // both keys.
    m_keys[accelerator.id].append(QKeySequence(QString::fromLatin1(accelerator.key), QKeySequence::PortableText));
  }
  for (const auto& [id, keys] : m_keys) {
    // The action starts without keys; they work only after UpdateAll has found the command handled
    // and enabled.
    auto* action = new QAction(m_pOwner);
    action->setData(id);
    action->setShortcutContext(Qt::WindowShortcut);
    connect(action, &QAction::triggered, this, [this, id = id] { m_router(id); });
    m_pOwner->addAction(action);
    m_shortcutActions[id] = action;
  }
}

void CCommandActions::UpdateAll() {
  for (auto& [id, actions] : m_actions) Apply(id, actions);
  for (auto& [id, action] : m_shortcutActions) {
    CCmdUI ui;
    const bool active = m_updater(id, ui) && ui.enabled;
    // Released keys reach the focused widget.
    const QList<QKeySequence> wanted = active ? m_keys[id] : QList<QKeySequence>();
    if (action->shortcuts() != wanted) action->setShortcuts(wanted);
  }
}

void CCommandActions::Apply(int id, std::vector<QAction*>& actions) {
  CCmdUI ui;
  const bool handled = m_updater(id, ui);
  for (QAction* action : actions) {
    const bool grayed = action->property("grayed").toBool();
    action->setEnabled(handled && ui.enabled && !grayed);
    // A click flips a checkable action by itself; the next update sets the mark to what the
    // command reports.
    if (ui.checkable) {
      action->setCheckable(true);
      action->setChecked(ui.checked);
    }
  }
}

const std::vector<QAction*>& CCommandActions::Actions(int id) const {
  // The result is a reference, so an unknown id needs an empty list that outlives the call. Key
  // actions are kept in m_shortcutActions and do not appear here.
  static const std::vector<QAction*> none;
  const auto it = m_actions.find(id);
  return it == m_actions.end() ? none : it->second;
}

QList<QKeySequence> CCommandActions::ActiveShortcuts(int id) const {
  const auto it = m_shortcutActions.find(id);
  return it == m_shortcutActions.end() ? QList<QKeySequence>() : it->second->shortcuts();
}
