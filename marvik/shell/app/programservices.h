#pragma once

#include <functional>
#include <memory>
#include <string>

class CAppSettings;
class CGuiNotifier;
class CStateReadMarks;
class IReadMarks;
class CIndexStore;
class ITabHost;
class CSessionKeeper;
class CStateDatabase;
class QWidget;

// The objects the program keeps for the life of its main window: the settings store, the index
// store, the state database with the tree's read marks, the session keeper and the notifier that shows the core's messages.
// The application makes them before the window; the window borrows them and ends them (Close)
// as it goes, before its tree bar and tabs are torn down.
class CProgramServices final {
 public:
  // The index store, the settings store and the state database of the data folder.
  CProgramServices();
  ~CProgramServices();
  CProgramServices(const CProgramServices&) = delete;
  CProgramServices& operator=(const CProgramServices&) = delete;

  CAppSettings& Settings() const { return *m_pSettings; }
  CIndexStore& IndexStore() const { return *m_pIndexStore; }
  CStateDatabase& State() const { return *m_pState; }
  // The tree's read marks, kept in the state database.
  IReadMarks& ReadMarks() const;
  // Keeps `host`'s tabs in the state database from now on.
  void StartSession(ITabHost* host);
  // Null before StartSession and after Close.
  CSessionKeeper* SessionKeeper() const { return m_pSessionKeeper.get(); }
  // The core's messages become message boxes over `owner`, its status texts go to `status`.
  void StartNotifier(QWidget* owner, std::function<void(const std::string& text)> status);

  // Ends everything, in the order the parts need: the session keeper first (the tabs that go
  // with the window are not a session to save), then the state's problem reports and the
  // notifier (nothing is left to tell), the settings store, the index store, and last the state
  // database, which writes what is still queued. Once is enough; later calls do nothing.
  void Close();

 private:
  std::unique_ptr<CIndexStore> m_pIndexStore;
  std::unique_ptr<CAppSettings> m_pSettings;
  std::unique_ptr<CStateDatabase> m_pState;
  std::unique_ptr<CStateReadMarks> m_pReadMarks;
  std::unique_ptr<CSessionKeeper> m_pSessionKeeper;  // goes before the database it writes to
  std::unique_ptr<CGuiNotifier> m_pNotifier;
};
