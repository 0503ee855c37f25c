#pragma once

#include "marvik/state/statedatabase.h"

#include <QObject>
#include <QTimer>
#include <functional>

class CAppSettings;
class CChildFrame;
class CMarvik_mView;
class ITabHost;

// Keeps the open tabs (address, title, back and forward history, which one is active) in the
// state database while "Session" / "Restore" is enabled, and brings them back at start. A save
// follows every change within kSaveDelayMs, so that a killed program loses at most that much;
// the database writes it off the UI thread in one transaction.
class CSessionKeeper final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CSessionKeeper)

 public:
  static constexpr int kSaveDelayMs = 300;

  // `host`'s tabs, borrowed stores.
  CSessionKeeper(ITabHost* host, CStateDatabase* state, CAppSettings* settings);

  // Opens a tab of a restored session that waits to load; its frame, or null.
  using TabOpener = std::function<CChildFrame*(const CSavedTab& tab)>;

  // Opens the saved tabs in their order with `openTab`: the active one loads at once, the
  // others when first shown; the tabs after the active one open once the active page has
  // loaded, unless `allNow`. False when restoring is off or nothing was saved.
  bool Restore(const TabOpener& openTab, bool allNow);
  // A change of `view` (address, title, history) asks for a save.
  void Watch(CMarvik_mView* view);
  // Saves now and stops following the tabs (the window is closing: its tabs are about to go).
  void SaveAndStop();

 private:
  static CMarvik_mView* OpenWaitingTab(const TabOpener& openTab, const CSavedTab& tab);
  void RequestSave();
  void Save();
  CSavedSession Collect() const;

  ITabHost* m_pHost;
  CStateDatabase* m_pState;
  CAppSettings* m_pSettings;
  QTimer m_saveTimer;
  CSavedSession m_lastSaved;  // what the database holds; a save that changes nothing is skipped
  bool m_bStopped = false;
  bool m_bRestoring = false;  // until Restore has opened every tab, no half session is saved
};
