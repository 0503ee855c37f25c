#pragma once

#include <QObject>
#include <vector>

class CDownloadItem;
class QWebEngineDownloadRequest;

// The downloads of the run. Saving a page goes ahead with the path the user chose already; any
// other download asks where to save and becomes an item listed until the program ends. A
// download the engine starts over after a break goes on in its item, without asking again.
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
  // The running item of the engine's download `id`, or null.
  CDownloadItem* Running(quint32 id) const;

  std::vector<CDownloadItem*> m_items;  // children of this object
};
