#include "marvik/shell/downloads/downloadmanager.h"

#include "marvik/shell/downloads/downloaditem.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QWebEngineDownloadRequest>

CDownloadManager::CDownloadManager(QObject* parent) : QObject(parent) {}

CDownloadManager* CDownloadManager::Instance() {
  static QPointer<CDownloadManager> manager;
  if (!manager) manager = new CDownloadManager(qApp);
  return manager;
}

void CDownloadManager::HandleDownloadRequested(QWebEngineDownloadRequest* request) {
  if (request->isSavePageDownload()) {
    request->accept();
    return;
  }
  const QString suggested = request->downloadDirectory() + QLatin1Char('/') + request->downloadFileName();
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested);
  if (path.isEmpty()) {
    request->cancel();
    return;
  }
  auto* item = new CDownloadItem(request, path, this);
  m_items.push_back(item);
  emit DownloadAdded(item);
}
