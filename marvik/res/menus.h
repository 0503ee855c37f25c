#pragma once

#include <vector>

namespace res {

// One entry of a menu resource: a command item, a separator or a popup with its entries.
struct MenuEntry {
  enum class Kind { Item, Separator, Popup };
  Kind kind = Kind::Item;
  int id = 0;                // command id of an item
  const char* text = "";     // with "&" mnemonics and "\t" before the key name
  bool grayed = false;
  std::vector<MenuEntry> entries;  // of a popup
};

// Menu 128 (no tab open) and menu 129 (a tab active): the popups of the menu bar.
const std::vector<MenuEntry>& MainFrameMenu();
const std::vector<MenuEntry>& TabMenu();
// The tree's context menu (a right click on the tree): the read mark commands.
const std::vector<MenuEntry>& TreeContextMenu();
const std::vector<MenuEntry>& Menu(int id);

// One accelerator: a key in QKeySequence's portable text form and its command.
struct Accelerator {
  const char* key;
  int id;
};
const std::vector<Accelerator>& Accelerators();

// Toolbar 128: command ids in order, 0 for a separator.
const std::vector<int>& ToolbarButtons();

}  // namespace res
