#pragma once

#include "marvik/shell/app/handovermessage.h"

#include <QLocalServer>
#include <QObject>
#include <string>

class QLocalSocket;

// Takes the command lines of later starts on the data folder that this program holds. Each
// connection is checked to come from the same user, may send one message of bounded size within
// kConnectionTimeoutMs, and is answered with the acknowledgement once its message is whole.
// What the message asks for is the receiver's to check: it comes from outside.
class CHandOverServer final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CHandOverServer)

 public:
  static constexpr int kConnectionTimeoutMs = 5000;

  explicit CHandOverServer(QObject* parent = nullptr);

  // Listens at the first of HandOverSocketNames(folder) that works, the socket closed to other
  // users. A socket found there is a crashed program's and is removed first: only the holder
  // of the folder's lock may call this. False (Problem() says why) when no name works.
  bool Listen(const std::string& folder);
  const QString& Problem() const { return m_strProblem; }

 Q_SIGNALS:
  void Received(const CHandOverMessage& message);

 private:
  void HandleNewConnection();
  void HandleReadyRead(QLocalSocket* socket);

  QLocalServer m_server;
  QString m_strProblem;
};
