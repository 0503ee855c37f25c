#pragma once

#include <QObject>
#include <vector>

class CDownloadItem;
class QWebEngineDownloadRequest;

// The downloads of the run. Saving a page goes ahead with the path the user chose already; any
// other download asks where to save and becomes an item listed until the program ends.
class CDownloadManager final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDownloadManager)

 public:
  // The program's one list, made on first use and owned by the application object.
  static CDownloadManager* Instance();

  // For the engine's downloadRequested.
  void HandleDownloadRequested(QWebEngineDownloadRequest* request);
  // Oldest first.
  const std::vector<CDownloadItem*>& Items() const { return m_items; }

 signals:
  // A download the user agreed to save has started.
  void DownloadAdded(CDownloadItem* item);

 private:
  explicit CDownloadManager(QObject* parent);

  std::vector<CDownloadItem*> m_items;  // children of this object
};
