#include "marvik/shell/page/popupblocker.h"

#include "marvik/shell/page/browserpage.h"
#include "marvik/state/statedatabase.h"

#include <QTimer>
#include <QUuid>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

namespace {

// The report's text: a mark made anew for each run, kept in a closure the page cannot reach, so
// that a page's own console output is not taken for a report.
const QString& ReportMark() {
  static const QString mark =
      QStringLiteral("marvik-popup-blocked:") + QUuid::createUuid().toString(QUuid::WithoutBraces);
  return mark;
}

// Wraps window.open before the page's own scripts run. Whether the call came with a user action is
// read before the call, since opening a window uses the action up. A window opened with noopener
// gives null too: without a user action that happens only on an allowed site, whose reports are
// ignored.
QWebEngineScript WatchScript() {
  QWebEngineScript script;
  script.setName(QStringLiteral("marvik-popup-watch"));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(QStringLiteral("(function () {"
                                      "  var open = window.open, report = console.log.bind(console), mark = '%1';"
                                      "  var activation = navigator.userActivation;"
                                      "  window.open = function () {"
                                      "    var active = activation ? activation.isActive : false;"
                                      "    var opened = open.apply(this, arguments);"
                                      "    if (opened === null && !active) report(mark);"
                                      "    return opened;"
                                      "  };"
                                      "})();")
                           .arg(ReportMark()));
  return script;
}

}  // namespace

CPopupBlocker::CPopupBlocker(CBrowserPage* page, CStateDatabase* state, std::function<void()> blocked)
    : QObject(page), m_pPage(page), m_pState(state), m_blocked(std::move(blocked)) {
  page->scripts().insert(WatchScript());
  page->SetConsoleFilter([this](const QString& message) { return HandleConsoleMessage(message); });
  // The rule is set before a page loads, so that its first scripts already meet it, and again
  // once it is shown (the address may have changed on the way, by a redirect or history).
  Apply(QUrl());
  connect(page, &CBrowserPage::mainFrameNavigationRequested, this, &CPopupBlocker::Apply);
  connect(page, &QWebEnginePage::urlChanged, this, &CPopupBlocker::Apply);
  connect(page, &QWebEnginePage::loadStarted, this, [this] { m_bBlocked = false; });
}

bool CPopupBlocker::IsAllowed(const QString& host) const {
  return m_pState != nullptr && !host.isEmpty() && m_pState->PopupsAllowed(host.toStdString());
}

bool CPopupBlocker::CanAllow() const { return m_pState != nullptr && !m_pPage->url().host().isEmpty(); }

bool CPopupBlocker::IsAllowed() const { return IsAllowed(m_pPage->url().host()); }

void CPopupBlocker::Apply(const QUrl& url) {
  m_pPage->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, IsAllowed(url.host()));
}

// The engine hands the new settings to the page a moment later; the reload waits for that.
void CPopupBlocker::SetAllowed(bool allowed) {
  if (!CanAllow()) return;
  m_pState->SetPopupsAllowed(m_pPage->url().host().toStdString(), allowed);
  Apply(m_pPage->url());
  QTimer::singleShot(0, this, [this] { m_pPage->triggerAction(QWebEnginePage::Reload); });
}

// Reports of a site that is allowed come from windows opened with noopener: nothing was blocked.
bool CPopupBlocker::HandleConsoleMessage(const QString& message) {
  if (message != ReportMark()) return false;
  if (m_bBlocked || IsAllowed()) return true;
  m_bBlocked = true;
  if (m_blocked) m_blocked();
  return true;
}
