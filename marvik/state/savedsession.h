#pragma once

#include <string>
#include <vector>

// One tab of a saved session: its address, title and the engine's serialised back and forward
// history (opaque bytes).
struct CSavedTab {
  std::string url;
  std::string title;
  std::string history;
  bool operator==(const CSavedTab&) const = default;
};

// The open tabs in strip order and the index of the active one (-1 with no tabs).
struct CSavedSession {
  std::vector<CSavedTab> tabs;
  int active = -1;
  bool operator==(const CSavedSession&) const = default;
};
