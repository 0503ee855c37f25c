#include "marvik/shell/page/crashrecovery.h"

#include <QTimer>

namespace {

QString Reason(QWebEnginePage::RenderProcessTerminationStatus status) {
  switch (status) {
    case QWebEnginePage::CrashedTerminationStatus: return QStringLiteral("ページを表示するプロセスがクラッシュしました。");
    case QWebEnginePage::KilledTerminationStatus:
      return QStringLiteral("ページを表示するプロセスが強制終了されました (メモリ不足などのため)。");
    default: return QStringLiteral("ページを表示するプロセスが異常終了しました。");
  }
}

}  // namespace

CCrashRecovery::CCrashRecovery(QWebEnginePage* page) : QObject(page), m_pPage(page) {
  connect(page, &QWebEnginePage::renderProcessTerminated, this, &CCrashRecovery::HandleTerminated);
  connect(page, &QWebEnginePage::loadStarted, this, &CCrashRecovery::HandleLoadStarted);
  connect(page, &QWebEnginePage::loadFinished, this, &CCrashRecovery::HandleLoadFinished);
}

QString CCrashRecovery::CrashPageHtml(const QUrl& url, QWebEnginePage::RenderProcessTerminationStatus status) {
  const QString href = url.toString(QUrl::FullyEncoded).toHtmlEscaped();
  const QString shown = url.toDisplayString().toHtmlEscaped();
  return QStringLiteral(
             "<!DOCTYPE html><html lang=\"ja\"><head><meta charset=\"utf-8\"><title>ページを表示できません</title>"
             "<style>body{font-family:sans-serif;margin:3em;color:#333}"
             "a.button{display:inline-block;padding:.4em 1.2em;border:1px solid #888;border-radius:4px;"
             "background:#eee;color:#000;text-decoration:none}</style></head><body>"
             "<h1>ページを表示できませんでした</h1><p>%1</p><p id=\"address\">%2</p>"
             "<p><a class=\"button\" id=\"reload\" role=\"button\" href=\"%3\">再読み込み</a></p></body></html>")
      .arg(Reason(status), shown, href);
}

// The page is replaced once the engine has finished with the ended process. The local page
// keeps the address as its base, so the address bar still shows where the tab was.
void CCrashRecovery::HandleTerminated(QWebEnginePage::RenderProcessTerminationStatus status, int) {
  if (status == QWebEnginePage::NormalTerminationStatus) return;
  m_crashedUrl = m_pPage->url();
  QTimer::singleShot(0, this, [this, status] {
    m_state = State::Loading;
    m_pPage->setHtml(CrashPageHtml(m_crashedUrl, status), m_crashedUrl);
  });
}

// Any load after the crash page's own ends it.
void CCrashRecovery::HandleLoadStarted() {
  if (m_state == State::Showing) m_state = State::Normal;
}

void CCrashRecovery::HandleLoadFinished() {
  if (m_state == State::Loading) m_state = State::Showing;
}

void CCrashRecovery::Restore() {
  m_state = State::Normal;
  m_pPage->load(m_crashedUrl);
}
