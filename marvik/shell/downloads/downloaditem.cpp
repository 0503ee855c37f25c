#include "marvik/shell/downloads/downloaditem.h"

#include "marvik/util/partialfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// The speed is worked out again when this much time has passed, so that it neither jumps
// with every block nor lags far behind.
constexpr qint64 kSpeedSampleMs = 500;

// The engine first writes to the name it is given plus this, then renames that file over the
// name. It creates both with creat(), which follows a link: the name itself is claimed here as
// a regular file, and the engine's name beside it must be free (claimed too, the engine would
// only move on to a name of its own choosing, unchecked).
constexpr const char* kEngineSuffix = ".download";

// Whether anything is at `path`, a dangling link included.
bool Exists(const QString& path) {
  std::error_code error;
  return std::filesystem::exists(std::filesystem::symlink_status(QFile::encodeName(path).toStdString(), error));
}

// Why the engine gave a download up, in the program's language where the kind is known.
QString InterruptText(const QWebEngineDownloadRequest& request) {
  const int reason = request.interruptReason();
  if (reason >= QWebEngineDownloadRequest::NetworkFailed && reason < QWebEngineDownloadRequest::ServerFailed) {
    return QStringLiteral("接続が途切れました。");
  }
  if (reason >= QWebEngineDownloadRequest::ServerFailed && reason < QWebEngineDownloadRequest::UserCanceled) {
    return QStringLiteral("サーバーが送りませんでした。");
  }
  if (reason >= QWebEngineDownloadRequest::FileFailed && reason < QWebEngineDownloadRequest::NetworkFailed) {
    return QStringLiteral("ファイルに書き込めませんでした。");
  }
  return request.interruptReasonString();
}

}  // namespace

CDownloadItem::CDownloadItem(QWebEngineDownloadRequest* request, const QString& path, QObject* parent)
    : QObject(parent), m_strPath(path) {
  m_clock.start();
  const std::string claimed = marvik::ReservePartialFile(QFile::encodeName(path).toStdString(), kEngineSuffix);
  if (claimed.empty()) {
    const QString why = QString::fromLocal8Bit(std::strerror(errno));
    m_nId = request->id();
    request->cancel();
    End(State::Failed, QStringLiteral("一時ファイルを作れませんでした: %1").arg(why));
    return;
  }
  m_strTemporary = QFile::decodeName(QByteArray::fromStdString(claimed));
  Continue(request);
}

// The engine asks again, with a new request for the same download, when it starts a broken
// download over on its own; without an answer it would put it in its default folder.
void CDownloadItem::Continue(QWebEngineDownloadRequest* request) {
  if (m_pRequest && m_pRequest != request) disconnect(m_pRequest, nullptr, this, nullptr);
  m_pRequest = request;
  m_nId = request->id();
  const QFileInfo temporary(m_strTemporary);
  request->setDownloadDirectory(temporary.absolutePath());
  request->setDownloadFileName(temporary.fileName());
  connect(request, &QWebEngineDownloadRequest::stateChanged, this, &CDownloadItem::HandleStateChanged,
          Qt::UniqueConnection);
  connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &CDownloadItem::HandleProgress,
          Qt::UniqueConnection);
  connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &CDownloadItem::HandleProgress,
          Qt::UniqueConnection);
  request->accept();
}

// A download still running when the program ends is cancelled, so that no temporary file stays.
CDownloadItem::~CDownloadItem() {
  if (m_state == State::Running) Cancel();
}

QString CDownloadItem::FileName() const { return QFileInfo(m_strPath).fileName(); }

QString CDownloadItem::Folder() const { return QFileInfo(m_strPath).absolutePath(); }

void CDownloadItem::Cancel() {
  if (m_state != State::Running) return;
  if (m_pRequest) {
    disconnect(m_pRequest, nullptr, this, nullptr);
    m_pRequest->cancel();
  }
  End(State::Cancelled, QString());
}

void CDownloadItem::HandleProgress() {
  if (!m_pRequest) return;
  m_nReceived = m_pRequest->receivedBytes();
  m_nTotal = m_pRequest->totalBytes();
  const qint64 now = m_clock.elapsed();
  if (now - m_nSampleMs >= kSpeedSampleMs) {
    m_dSpeed = double(m_nReceived - m_nSampleBytes) * 1000.0 / double(now - m_nSampleMs);
    m_nSampleMs = now;
    m_nSampleBytes = m_nReceived;
  }
  emit Changed();
}

void CDownloadItem::HandleStateChanged() {
  if (!m_pRequest || m_state != State::Running) return;
  HandleProgress();
  switch (m_pRequest->state()) {
    case QWebEngineDownloadRequest::DownloadCompleted: Complete(); break;
    case QWebEngineDownloadRequest::DownloadCancelled: End(State::Cancelled, QString()); break;
    case QWebEngineDownloadRequest::DownloadInterrupted: End(State::Failed, InterruptText(*m_pRequest)); break;
    default: break;
  }
}

// The finished file takes the chosen name in one step, replacing a file the user agreed to
// overwrite.
void CDownloadItem::Complete() {
  const QString written = WrittenPath();
  std::error_code error;
  std::filesystem::rename(QFile::encodeName(written).toStdString(), QFile::encodeName(m_strPath).toStdString(), error);
  if (error) {
    End(State::Failed, QStringLiteral("ファイル名を変更できません: %1").arg(QString::fromStdString(error.message())));
    return;
  }
  m_strTemporary.clear();
  End(State::Finished, QString());
}

void CDownloadItem::End(State state, const QString& error) {
  m_state = state;
  m_strError = error;
  m_dSpeed = 0;
  if (state != State::Finished) RemoveTemporary();
  emit Changed();
}

// Where the engine wrote the file: the temporary name, unless the engine had to choose another
// in the same folder. A file elsewhere is none of this item's to rename or remove.
QString CDownloadItem::WrittenPath() const {
  if (!m_pRequest || Exists(m_strTemporary)) return m_strTemporary;
  const QFileInfo reported(QDir(m_pRequest->downloadDirectory()).filePath(m_pRequest->downloadFileName()));
  const bool sameFolder = reported.absolutePath() == QFileInfo(m_strTemporary).absolutePath();
  return sameFolder ? reported.absoluteFilePath() : m_strTemporary;
}

void CDownloadItem::RemoveTemporary() {
  if (m_strTemporary.isEmpty()) return;
  QFile::remove(WrittenPath());
  m_strTemporary.clear();
}
