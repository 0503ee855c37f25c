/*
 * Owns the program's long-lived stores and ends them in a fixed order. The constructor makes the
 * stores, StartSession and StartNotifier add the parts that need a window, and Close, which the
 * destructor also runs, takes everything down. A null m_pState marks that Close has run.
 */
#include "marvik/shell/app/programservices.h"

#include "marvik/index/indexstore.h"
#include "marvik/platform/datadirectory.h"
#include "marvik/platform/notifier.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/frame/guinotifier.h"
#include "marvik/shell/session/sessionkeeper.h"
#include "marvik/shell/session/statereadmarks.h"
#include "marvik/state/statedatabase.h"

// Members are built in the order the header declares them, so m_pState exists when m_pReadMarks is
// given a reference to it.
CProgramServices::CProgramServices()
    : m_pIndexStore(std::make_unique<CIndexStore>()),
      m_pSettings(std::make_unique<CAppSettings>()),
      m_pState(std::make_unique<CStateDatabase>(marvik::DataDirectory() + CStateDatabase::kFileName)),
      m_pReadMarks(std::make_unique<CStateReadMarks>(*m_pState)) {}

CProgramServices::~CProgramServices() { Close(); }

IReadMarks& CProgramServices::ReadMarks() const { return *m_pReadMarks; }

void CProgramServices::StartSession(ITabHost* host) {
  m_pSessionKeeper = std::make_unique<CSessionKeeper>(host, m_pState.get(), m_pSettings.get());
}

void CProgramServices::StartNotifier(QWidget* owner, std::function<void(const std::string& text)> status) {
  m_pNotifier = std::make_unique<CGuiNotifier>(owner, std::move(status));
  marvik::SetNotifier(m_pNotifier.get());
}

void CProgramServices::Close() {
  if (m_pState == nullptr) return;
  m_pSessionKeeper.reset();
  m_pState->OnProblem(nullptr);  // writes that fail from here on have no window to be told in
  // The registered pointer is withdrawn before the notifier it refers to is destroyed below.
  marvik::SetNotifier(nullptr);
  m_pSettings.reset();
  m_pIndexStore.reset();
  m_pNotifier.reset();
  // The read marks refer to the database, so they go before it.
  m_pReadMarks.reset();
  m_pState.reset();
}
