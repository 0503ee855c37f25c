#pragma once

#include "marvik/shell/page/documenthost.h"

class CMarvik_mView;
class CSessionKeeper;
class CSharedPrinter;
class CStateDatabase;
class QByteArray;
class QMdiArea;
class QString;
class QUrl;
class QWidget;

// What a browser tab asks of the window that holds it: tabs to open, the area they live in, the
// bars that show its state, the services it borrows. The main frame is the one host; the tab and
// the document template reach it only through this.
class ITabHost : public IDocumentHost {
 public:
  // Opens a new tab that becomes the active one; its view, or null.
  virtual CMarvik_mView* OpenNewTab() = 0;
  // Opens a new tab behind the active one, which keeps the focus; its view, or null.
  virtual CMarvik_mView* OpenBackgroundTab() = 0;
  // The active tab's view, or null while no tab is open.
  virtual CMarvik_mView* GetActiveView() const = 0;
  // The area that holds the tabs' child frames.
  virtual QMdiArea* TabArea() const = 0;
  // The parent of the dialogs and questions that a tab shows.
  virtual QWidget* DialogParent() = 0;

  // Brings command states, menus, tabs and the status bar up to date at the next idle moment.
  virtual void RequestIdleUpdate() = 0;
  // Puts `url` into the address bar and its history; its index, or -1.
  virtual int SetAddressText(const QString& url) = 0;
  // The address of the link under the mouse in `view`'s page, shown while `view` is active.
  virtual void ShowHoveredLink(CMarvik_mView* view, const QString& link) = 0;
  // A page asks for full screen, or ends it.
  virtual void SetPageFullScreen(bool on) = 0;
  // Keeps a closing tab for reopening.
  virtual void RememberClosedTab(const QString& linkTitle, const QByteArray& history) = 0;
  // Opens the notices window, or closes the open one.
  virtual int ToggleNoticeDialog() = 0;
  // Opens the next unread article of the tree in the active tab.
  virtual void OpenNextUnread() = 0;
  // A tab has reached `address`: the tree's article there counts as read.
  virtual void MarkVisited(const QUrl& address) = 0;

  // The state database (zoom per host, allowed pop-ups).
  virtual CStateDatabase* GetState() = 0;
  // Keeps and restores the open tabs; null while there is none.
  virtual CSessionKeeper* SessionKeeper() const = 0;
  // The program's one printer.
  virtual CSharedPrinter& SharedPrinter() = 0;
};
