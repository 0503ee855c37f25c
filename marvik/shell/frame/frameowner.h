#pragma once

#include <QStringList>

class CCommandTarget;
class CMarvik_mDoc;
class CSharedPrinter;
class ITabHost;

// What the main window asks of the application that made it.
class IFrameOwner {
 public:
  virtual ~IFrameOwner() = default;
  // Opens a new, empty tab; it becomes the active one.
  virtual void NewTab() = 0;
  // Opens one more child frame and view on `document` in `host` (the window menu's new window).
  virtual void OpenFrameOn(ITabHost* host, CMarvik_mDoc* document) = 0;
  // The recent files, newest first.
  virtual QStringList RecentFileNames() const = 0;
  // The program's one printer.
  virtual CSharedPrinter& SharedPrinter() = 0;
  // The application's place on the command route.
  virtual CCommandTarget* CommandTarget() = 0;
};
