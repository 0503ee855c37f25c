/*
 * Maps command ids to handlers; a false return tells the caller that this target lacks the id.
 */
#include "marvik/shell/frame/commandtarget.h"

void CCommandTarget::OnCommand(int id, std::function<void()> handler, std::function<void(CCmdUI&)> update) {
  // Registering an id again replaces both functions, even when the new call brings no update
  // function.
  m_handlers[id] = {std::move(handler), std::move(update)};
}

bool CCommandTarget::OnCmdMsg(int id) {
  const auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  // Copy first: the handler may close this target.
  const auto run = it->second.run;
  run();
  return true;
}

bool CCommandTarget::OnUpdateCmdUI(int id, CCmdUI& ui) {
  const auto it = m_handlers.find(id);
  if (it == m_handlers.end()) return false;
  if (it->second.update) it->second.update(ui);
  return true;
}
