#pragma once

#include "marvik/tree/treebarhost.h"

#include <QObject>

class CAppSettings;
class CCommandActions;
class CIndexStore;
class CIndexTreeBar;
class CMarvik_mView;
class CStatusPanes;
class IReadMarks;
class ITabHost;
class QMainWindow;
class QUrl;

// The index tree bar in the main window: creates and docks it at the left, hosts it with the
// window's tabs and status bar, shows and hides it (the flag that F9's check mark follows),
// keeps its size for the next start, and marks the articles that the tabs reach as read.
class CTreeBarDock final : public QObject, public ITreeBarHost {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CTreeBarDock)

 public:
  // `window` docks the bar and is the parent of both; the rest is borrowed.
  CTreeBarDock(QMainWindow* window, ITabHost& tabs, CStatusPanes& status, CIndexStore* store, CAppSettings* settings,
               IReadMarks& marks);

  // Creates the bar with its context menu (commands from `commands`) and starts its first
  // index load, which waits for the first page of the start (see ReleaseAfter). The result of
  // the bar's Initialize.
  int Create(CCommandActions& commands);
  // Lets that load go once `view`'s page has loaded (at once without a view).
  void ReleaseAfter(CMarvik_mView* view);
  // Hides the bar when it was last shown, shows it otherwise.
  void Toggle();
  // 1 while the bar is shown, however it was shown or hidden; 0 otherwise.
  int IsShown() const { return m_bTreeBarVisible; }
  // The client size of the bar, kept for the next start.
  void StoreSize();
  // Opens the next article to read after the tree's selection, in tree order, in the current
  // tab, and selects it; says so in the status bar when there is none.
  void OpenNextUnread();
  // Marks the tree's article at `address` read, when the tree lists one there.
  void MarkVisited(const QUrl& address);
  // Null before Create.
  CIndexTreeBar* Bar() const { return m_pBar; }

  // What the tree bar asks of its host.
  int ShowStatusText(const char* text) override;
  void NewTab() override;
  ITabNavigator* ActiveNavigator() override;
  ITabNavigator* OpenBackgroundNavigator() override;
  void ShowProgress(int done, int total) override;
  void ShowLoadCancel(bool shown) override;
  void ReadOn(bool back) override;

 private:
  QMainWindow* m_pWindow;
  ITabHost& m_tabs;
  CStatusPanes& m_status;
  CIndexStore* m_pIndexStore;
  CAppSettings* m_pSettings;
  IReadMarks& m_marks;
  CIndexTreeBar* m_pBar = nullptr;
  int m_bTreeBarVisible = 1;

  // A tab as the tree opens articles in it: its view, pointed at anew each time the tree asks
  // (the view knows nothing of the tree).
  class CViewNavigator final : public ITabNavigator {
   public:
    ITabNavigator* PointAt(CMarvik_mView* view) {
      m_pView = view;
      return view != nullptr ? this : nullptr;
    }
    int SetLinkTitle(const QString& title) override;
    void Navigate2(const QString& address) override;

   private:
    CMarvik_mView* m_pView = nullptr;
  };
  CViewNavigator m_activeTab;
  CViewNavigator m_backgroundTab;
};
