/*
 * Sorts the engine's requests three ways: a restarted download goes back to its running item, a
 * page save is accepted as it is, and the rest pass a save dialog and become items in the list
 * that later requests are matched against.
 */
#include "marvik/shell/downloads/downloadmanager.h"

#include "marvik/shell/downloads/downloaditem.h"

#include <QApplication>
#include <QFileDialog>
#include <QPointer>
#include <QWebEngineDownloadRequest>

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
  const QString suggested = request->downloadDirectory() + QLatin1Char('/') + request->downloadFileName();
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(), suggested);
  if (path.isEmpty()) {
    request->cancel();
    return;
  }
  auto* item = new CDownloadItem(request, path, this);
  m_items.push_back(item);
  // The item is in the list, with its request accepted, before listeners hear of it.
  emit DownloadAdded(item);
}
