#include "marvik/shell/app/handoverserver.h"

#include "marvik/platform/peercredentials.h"
#include "marvik/shell/app/handoveraddress.h"

#include <QLocalSocket>
#include <QTimer>

namespace {

// The length field and the largest payload: what a socket may hold unread.
constexpr qint64 kMaxFrameBytes = 4 + CHandOverMessage::kMaxPayloadBytes;

void Drop(QLocalSocket* socket) {
  socket->abort();
  socket->deleteLater();
}

}  // namespace

CHandOverServer::CHandOverServer(QObject* parent) : QObject(parent) {
  m_server.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&m_server, &QLocalServer::newConnection, this, &CHandOverServer::HandleNewConnection);
}

bool CHandOverServer::Listen(const std::string& folder) {
  m_strProblem.clear();
  for (const QString& name : HandOverSocketNames(folder)) {
    QLocalServer::removeServer(name);
    if (m_server.listen(name)) return true;
    if (!m_strProblem.isEmpty()) m_strProblem += QStringLiteral("; ");
    m_strProblem += name + QStringLiteral(": ") + m_server.errorString();
  }
  return false;
}

void CHandOverServer::HandleNewConnection() {
  while (QLocalSocket* socket = m_server.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!marvik::PeerIsSameUser(static_cast<int>(socket->socketDescriptor()))) {
      Drop(socket);
      continue;
    }
    socket->setReadBufferSize(kMaxFrameBytes);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { HandleReadyRead(socket); });
    // A sender that stalls does not keep its connection.
    QTimer::singleShot(kConnectionTimeoutMs, socket, [socket] { Drop(socket); });
    HandleReadyRead(socket);  // bytes may have come with the connection
  }
}

void CHandOverServer::HandleReadyRead(QLocalSocket* socket) {
  CHandOverMessage message;
  switch (CHandOverMessage::Decode(socket->peek(kMaxFrameBytes + 1), message)) {
    case CHandOverMessage::Parse::kIncomplete:
      // A full buffer that is still no message can never become one.
      if (socket->bytesAvailable() >= kMaxFrameBytes) Drop(socket);
      return;
    case CHandOverMessage::Parse::kInvalid:
      Drop(socket);
      return;
    case CHandOverMessage::Parse::kComplete:
      break;
  }
  socket->readAll();
  socket->write(&CHandOverMessage::kAcknowledgement, 1);
  socket->disconnectFromServer();  // sends the acknowledgement first
  Q_EMIT Received(message);
}
