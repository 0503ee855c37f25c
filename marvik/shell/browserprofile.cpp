/*
 * Sets up the one web engine profile that the tabs share, with its storage, cache and download
 * handling, and prepares the environment the engine starts in. BrowserProfile builds the profile
 * on its first call and returns the same one afterwards; PrepareBrowserEngine must run before the
 * engine starts, because the variable is read then.
 */
#include "marvik/shell/browserprofile.h"

#include "marvik/platform/datadirectory.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <unistd.h>

namespace {

// Saving a page goes through the download machinery with a path the user has chosen already;
// any other download asks where to put the file.
void HandleDownload(QWebEngineDownloadRequest* download) {
  if (download->isSavePageDownload()) {
    download->accept();
    return;
  }
  const QString suggested = download->downloadDirectory() + QLatin1Char('/') + download->downloadFileName();
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested);
  // An empty path means that the user closed the dialog without choosing.
  if (path.isEmpty()) {
    download->cancel();
    return;
  }
  const QFileInfo target(path);
  // Folder and name are set separately, and before accept(), after which the request no longer
  // takes them.
  download->setDownloadDirectory(target.absolutePath());
  download->setDownloadFileName(target.fileName());
  download->accept();
}

}  // namespace

QWebEngineProfile* BrowserProfile() {
  static QWebEngineProfile* profile = [] {
    // The application object is the parent, so it must exist before the first call.
    auto* p = new QWebEngineProfile(QStringLiteral("marvik"), qApp);
    const QString dir = QString::fromStdString(marvik::DataDirectory()) + QStringLiteral("browser");
    p->setPersistentStoragePath(dir + QStringLiteral("/storage"));
    p->setCachePath(dir + QStringLiteral("/cache"));
    QObject::connect(p, &QWebEngineProfile::downloadRequested, p, &HandleDownload);
    return p;
  }();
  return profile;
}

void PrepareBrowserEngine() { PrepareBrowserEngine(::geteuid()); }

void PrepareBrowserEngine(unsigned effectiveUid) {
  // Chromium refuses to start as root while its sandbox is on.
  if (effectiveUid == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}
