#pragma once

#include <QObject>
#include <QUrl>
#include <QWebEnginePage>

// Watches the renderer of one tab's page. When that process ends abnormally (a crash, out of
// memory, killed), the tab shows a local page that says so, with 再読み込み, a link back to the
// address that was shown; the other tabs have renderers of their own and go on.
class CCrashRecovery final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CCrashRecovery)

 public:
  explicit CCrashRecovery(QWebEnginePage* page);

  // True while the page shows the crash page.
  bool IsShowingCrashPage() const { return m_state != State::Normal; }
  // Loads the address that the renderer had when it ended.
  void Restore();
  // The crash page for `url`, with the reason `status` gives.
  static QString CrashPageHtml(const QUrl& url, QWebEnginePage::RenderProcessTerminationStatus status);

 private:
  enum class State { Normal, Loading, Showing };

  void HandleTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int exitCode);
  void HandleLoadStarted();
  void HandleLoadFinished();

  QWebEnginePage* m_pPage;
  QUrl m_crashedUrl;
  State m_state = State::Normal;
};
