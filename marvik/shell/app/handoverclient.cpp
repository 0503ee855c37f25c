/*
 * Offers one frame to each socket name in turn until a program of the same user acknowledges it;
 * all attempts share one deadline.
 */
#include "marvik/shell/app/handoverclient.h"

#include "marvik/platform/peercredentials.h"
#include "marvik/shell/app/handovermessage.h"

#include <QLocalSocket>

namespace {

// Never below 1 ms: the socket's wait functions take a negative timeout as no limit. An expired
// deadline has 0 left and gives 1.
int Remaining(const QDeadlineTimer& deadline) { return static_cast<int>(qMax<qint64>(1, deadline.remainingTime())); }

bool SendTo(const QString& name, const QByteArray& frame, const QDeadlineTimer& deadline) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(Remaining(deadline))) return false;
  // Checked before the write, so that the frame is not sent to another user's process.
  if (!marvik::PeerIsSameUser(static_cast<int>(socket.socketDescriptor()))) return false;
  socket.write(frame);
  while (socket.bytesToWrite() > 0) {
    if (deadline.hasExpired() || !socket.waitForBytesWritten(Remaining(deadline))) return false;
  }
  while (socket.bytesAvailable() < 1) {
    if (deadline.hasExpired() || !socket.waitForReadyRead(Remaining(deadline))) return false;
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == CHandOverMessage::kAcknowledgement;
}

}  // namespace

bool SendHandOver(const QStringList& socketNames, const QByteArray& frame, const QDeadlineTimer& deadline) {
  for (const QString& name : socketNames) {
    if (deadline.hasExpired()) return false;
    if (SendTo(name, frame, deadline)) return true;
  }
  return false;
}
