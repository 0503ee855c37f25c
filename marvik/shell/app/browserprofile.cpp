/*
 * Holds the program's one browser profile, applies the User-Agent setting to it, and sets the
 * engine's sandbox switch in the environment.
 */
#include "marvik/shell/app/browserprofile.h"

#include "marvik/platform/datadirectory.h"
#include "marvik/shell/downloads/downloadmanager.h"

#include <QApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <unistd.h>

QWebEngineProfile* BrowserProfile() {
  static QWebEngineProfile* profile = [] {
    // The application object owns the profile, so it must exist before the first call, and the
    // static pointer must not be used once it is gone.
    auto* p = new QWebEngineProfile(QStringLiteral("marvik"), qApp);
    const QString dir = QString::fromStdString(marvik::DataDirectory()) + QStringLiteral("browser");
    p->setPersistentStoragePath(dir + QStringLiteral("/storage"));
    p->setCachePath(dir + QStringLiteral("/cache"));
    CDownloadManager* downloads = CDownloadManager::Instance();
    QObject::connect(p, &QWebEngineProfile::downloadRequested, downloads, &CDownloadManager::HandleDownloadRequested);
    return p;
  }();
  return profile;
}

void SetConfiguredUserAgent(const QString& userAgent) {
  QWebEngineProfile* profile = BrowserProfile();
  // Read once, before the first override below; after that httpUserAgent() returns the override,
  // and an empty setting could not bring the default back.
  static const QString engineDefault = profile->httpUserAgent();
  const QString wanted = userAgent.isEmpty() ? engineDefault : userAgent;
  if (profile->httpUserAgent() != wanted) profile->setHttpUserAgent(wanted);
}

void PrepareBrowserEngine() { PrepareBrowserEngine(::geteuid()); }

void PrepareBrowserEngine(unsigned effectiveUid) {
  if (effectiveUid == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
