#include "marvik/shell/session/sessionkeeper.h"

#include "marvik/settings/appsettings.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/tabhost.h"

#include <QMdiArea>
#include <QPointer>
#include <algorithm>

CSessionKeeper::CSessionKeeper(ITabHost* host, CStateDatabase* state, CAppSettings* settings)
    : m_pHost(host), m_pState(state), m_pSettings(settings), m_lastSaved(state->Session()) {
  m_saveTimer.setSingleShot(true);
  m_saveTimer.setInterval(kSaveDelayMs);
  connect(&m_saveTimer, &QTimer::timeout, this, &CSessionKeeper::Save);
}

// The tabs up to the active one open before the window is shown, so that it shows with its
// active tab in its place; the ones after it open once the active page has loaded (as other
// start-up work waits for it), so that a long session holds back neither the window nor that
// page. Tabs opened after the restore (the command line's) would land among those: with `allNow`
// every tab opens at once.
bool CSessionKeeper::Restore(const TabOpener& openTab, bool allNow) {
  if (!m_pSettings->GetSessionRestore()) return false;
  const CSavedSession session = m_pState->Session();
  if (session.tabs.empty()) return false;
  const size_t active = std::clamp<size_t>(session.active < 0 ? 0 : session.active, 0, session.tabs.size() - 1);
  m_bRestoring = true;
  CMarvik_mView* activeView = nullptr;
  for (size_t i = 0; i <= active; ++i) {
    if (CMarvik_mView* view = OpenWaitingTab(openTab, session.tabs[i])) activeView = view;
  }
  if (activeView == nullptr) {
    m_bRestoring = false;
    return false;
  }
  m_pHost->TabArea()->setActiveSubWindow(activeView->GetParentFrame());
  activeView->LoadRestored();
  activeView->CheckNoticesAfterLoad();
  m_lastSaved = session;
  const std::vector<CSavedTab> rest(session.tabs.begin() + static_cast<std::ptrdiff_t>(active) + 1, session.tabs.end());
  const auto openRest = [this, openTab, rest, frame = QPointer<QMdiSubWindow>(activeView->GetParentFrame())] {
    for (const CSavedTab& tab : rest) OpenWaitingTab(openTab, tab);
    if (frame) m_pHost->TabArea()->setActiveSubWindow(frame);
    m_bRestoring = false;
    RequestSave();  // whatever changed meanwhile
  };
  if (allNow || rest.empty()) {
    openRest();
  } else {
    activeView->RunAfterFirstLoad(this, openRest);
  }
  return true;
}

// A restored tab that loads once it is first chosen (the active one is loaded by Restore).
CMarvik_mView* CSessionKeeper::OpenWaitingTab(const TabOpener& openTab, const CSavedTab& tab) {
  CChildFrame* frame = openTab(tab);
  if (frame == nullptr) return nullptr;
  frame->GetActiveView()->LoadRestoredWhenActivated();
  return frame->GetActiveView();
}

void CSessionKeeper::Watch(CMarvik_mView* view) {
  connect(view, &QWebEngineView::urlChanged, this, &CSessionKeeper::RequestSave);
  connect(view, &QWebEngineView::titleChanged, this, &CSessionKeeper::RequestSave);
  connect(view, &QWebEngineView::loadFinished, this, &CSessionKeeper::RequestSave);
  // Closing a tab activates another one, or none for the last.
  connect(view, &QObject::destroyed, this, &CSessionKeeper::RequestSave);
  if (m_pHost->TabArea() != nullptr) {
    connect(m_pHost->TabArea(), &QMdiArea::subWindowActivated, this, &CSessionKeeper::RequestSave,
            Qt::UniqueConnection);
  }
  RequestSave();
}

void CSessionKeeper::SaveAndStop() {
  m_saveTimer.stop();
  Save();
  m_bStopped = true;
}

// The first change starts the timer and later ones ride along, so that a stream of changes (a
// title that keeps changing) still saves every kSaveDelayMs.
void CSessionKeeper::RequestSave() {
  if (!m_bStopped && !m_bRestoring && !m_saveTimer.isActive()) m_saveTimer.start();
}

// With restoring off nothing of the tabs is kept: an earlier session is cleared.
void CSessionKeeper::Save() {
  if (m_bStopped) return;
  CSavedSession session = m_pSettings->GetSessionRestore() ? Collect() : CSavedSession();
  if (session == m_lastSaved) return;
  m_lastSaved = session;
  m_pState->SaveSession(std::move(session));
}

// The tabs in the strip's order, which is the order their children were made (tabs do not
// move). Asked of the area, not of the strip: the strip takes in a new child only once the event
// that made it is done, so a tab opened just before the window closes would be missing.
CSavedSession CSessionKeeper::Collect() const {
  CSavedSession session;
  const QMdiSubWindow* current = m_pHost->TabArea()->currentSubWindow();
  for (QMdiSubWindow* child : m_pHost->TabArea()->subWindowList(QMdiArea::CreationOrder)) {
    auto* frame = qobject_cast<CChildFrame*>(child);
    if (frame == nullptr || frame->GetActiveView() == nullptr) continue;
    if (frame == current) session.active = static_cast<int>(session.tabs.size());
    session.tabs.push_back(frame->GetActiveView()->SavedTab());
  }
  if (session.active < 0 && !session.tabs.empty()) session.active = 0;
  return session;
}
