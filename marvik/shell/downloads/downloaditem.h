#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QWebEngineDownloadRequest;

// One download of the run. The engine writes it under a temporary name beside the file the
// user chose, and only a complete download takes the chosen name: a cancelled or broken one
// never leaves a half file under it, and takes its temporary file with it. The temporary name
// is claimed as a new regular file before the engine is told of it, so that nothing already
// there (a symbolic link above all) is written through or replaced.
class CDownloadItem final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CDownloadItem)

 public:
  enum class State { Running, Finished, Cancelled, Failed };

  // Takes `request` (not accepted yet) for the file `path`, claims the temporary name
  // "<path>.part" (or "<path>.N.part", the first N whose names are free), points the request at
  // it and accepts it. When no name can be claimed the request is cancelled and the item has
  // failed.
  CDownloadItem(QWebEngineDownloadRequest* request, const QString& path, QObject* parent);
  ~CDownloadItem() override;

  QString FileName() const;
  const QString& FilePath() const { return m_strPath; }
  QString Folder() const;
  State GetState() const { return m_state; }
  qint64 ReceivedBytes() const { return m_nReceived; }
  // -1 while the size is unknown.
  qint64 TotalBytes() const { return m_nTotal; }
  // Bytes per second over the last moments; 0 before it can be told.
  double BytesPerSecond() const { return m_dSpeed; }
  // Why a failed download failed.
  const QString& ErrorText() const { return m_strError; }
  // Stops a running download; its temporary file goes.
  void Cancel();
  // The engine's download id.
  quint32 Id() const { return m_nId; }
  // Goes on with `request`, the engine's new request for this download (not accepted yet).
  void Continue(QWebEngineDownloadRequest* request);

 signals:
  void Changed();

 private:
  void HandleStateChanged();
  void HandleProgress();
  void Complete();
  void End(State state, const QString& error);
  QString WrittenPath() const;
  void RemoveTemporary();

  QPointer<QWebEngineDownloadRequest> m_pRequest;
  QString m_strPath;       // the name the user chose
  QString m_strTemporary;  // where the engine writes meanwhile
  quint32 m_nId = 0;
  State m_state = State::Running;
  QString m_strError;
  qint64 m_nReceived = 0;
  qint64 m_nTotal = -1;
  double m_dSpeed = 0;
  QElapsedTimer m_clock;
  qint64 m_nSampleMs = 0;     // when the speed was last worked out
  qint64 m_nSampleBytes = 0;  // and how many bytes had come then
};
