#pragma once

#include <functional>
#include <unordered_map>

// The state a command's update handler sets for every action of that command.
struct CCmdUI {
  bool enabled = true;
  bool checkable = false;
  bool checked = false;
  void Enable(bool on) { enabled = on; }
  void SetCheck(bool on) {
    checkable = true;
    checked = on;
  }
};

// Something on the command route (view, document, child frame, application, main frame) that
// may handle commands by their numeric id.
class CCommandTarget {
 public:
  virtual ~CCommandTarget() = default;

  // Runs the handler of `id` and returns true, or returns false when this target has none.
  bool OnCmdMsg(int id);
  // Fills `ui` through the update handler of `id` (enabled when there is none) and returns
  // true, or returns false when this target does not handle `id`.
  bool OnUpdateCmdUI(int id, CCmdUI& ui);
  bool HandlesCommand(int id) const { return m_handlers.count(id) != 0; }

 protected:
  void OnCommand(int id, std::function<void()> handler, std::function<void(CCmdUI&)> update = {});

 private:
  struct Handler {
    std::function<void()> run;
    std::function<void(CCmdUI&)> update;
  };
  std::unordered_map<int, Handler> m_handlers;
};
