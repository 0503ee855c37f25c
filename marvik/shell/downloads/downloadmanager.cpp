#include "marvik/shell/downloads/downloadmanager.h"

#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/downloads/downloaditem.h"
#include "marvik/util/downloadname.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>

namespace {

// Where the save dialog starts: the profile's download folder and the name the site suggests,
// made safe. The engine's own directory and file name of the request are built from that name
// as it came and follow any "../" or absolute path in it, so neither is used.
QString SuggestedPath(const QWebEngineDownloadRequest& request) {
  QString suggested = request.suggestedFileName();
  if (suggested.isEmpty()) suggested = request.downloadFileName();
  const std::string name = marvik::SafeDownloadName(suggested.toStdString(), request.mimeType().toStdString());
  const QString folder = BrowserProfile()->downloadPath();
  QDir().mkpath(folder);  // a dialog on a missing folder would open wherever it likes
  return QDir(folder).filePath(QString::fromStdString(name));
}

}  // namespace

CDownloadManager::CDownloadManager(QObject* parent) : QObject(parent) {}

CDownloadManager* CDownloadManager::Instance() {
  // The pointer turns null once the application object has deleted the manager, so it never
  // dangles.
  static QPointer<CDownloadManager> manager;
  if (!manager) manager = new CDownloadManager(qApp);
  return manager;
}

CDownloadItem* CDownloadManager::Running(quint32 id) const {
  for (CDownloadItem* item : m_items) {
    if (item->Id() == id && item->GetState() == CDownloadItem::State::Running) return item;
  }
  return nullptr;
}

void CDownloadManager::HandleDownloadRequested(QWebEngineDownloadRequest* request) {
  if (CDownloadItem* running = Running(request->id())) {
    running->Continue(request);
    return;
  }
  if (request->isSavePageDownload()) {
    request->accept();
    return;
  }
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), SuggestedPath(*request));
  if (path.isEmpty()) {
    request->cancel();
    return;
  }
  auto* item = new CDownloadItem(request, path, this);
  m_items.push_back(item);
  emit DownloadAdded(item);
}
