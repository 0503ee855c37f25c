#pragma once

#include <QString>

// What the tree bar needs of a browser tab: a title for the page it opens, and the address.
class ITabNavigator {
 public:
  virtual ~ITabNavigator() = default;
  virtual int SetLinkTitle(const QString& title) = 0;
  virtual void Navigate2(const QString& address) = 0;
};

// What the tree bar needs of the main window it is docked in.
class ITreeBarHost {
 public:
  virtual ~ITreeBarHost() = default;
  // Shows a status text; callable from any thread, returns once the text is shown.
  virtual int ShowStatusText(const char* text) = 0;
  // Opens a new tab that becomes the active one.
  virtual void NewTab() = 0;
  // The active tab, or null when no tab is open.
  virtual ITabNavigator* ActiveNavigator() = 0;
  // A new tab behind the active one (which stays active), or null when none can be opened.
  virtual ITabNavigator* OpenBackgroundNavigator() { return nullptr; }
  // How many archive months of a range load are done out of how many; a total of 0 ends the
  // display. Callable from any thread; it does not wait.
  virtual void ShowProgress(int /*done*/, int /*total*/) {}
  // Whether the top page's download runs, which the tree bar's CancelLoad ends: the cancel is
  // offered meanwhile. Callable from any thread; it does not wait.
  virtual void ShowLoadCancel(bool /*shown*/) {}
  // Space in the tree: reads on in the active tab's page (Shift: back up).
  virtual void ReadOn(bool /*back*/) {}
};
