#include "marvik/shell/app/singlestart.h"

#include "marvik/platform/notifier.h"
#include "marvik/shell/app/commandline.h"
#include "marvik/shell/app/handoveraddress.h"
#include "marvik/shell/app/handoverclient.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

namespace {

constexpr int kRetryPauseMs = 100;

// The command line as the running program must see it: addresses as given, files with the
// absolute path they have from this start's working folder (the running program has its own).
CHandOverMessage MessageFor(const QStringList& arguments) {
  CHandOverMessage message;
  message.activationToken = qEnvironmentVariable("XDG_ACTIVATION_TOKEN");
  if (!CHandOverMessage::IsValidToken(message.activationToken)) message.activationToken.clear();
  for (const CCommandLineItem& item : ParseCommandLine(arguments)) {
    message.items.append(item.isAddress ? item.text : QFileInfo(item.text).absoluteFilePath());
  }
  return message;
}

}  // namespace

CSingleStart::Outcome CSingleStart::Begin(const std::string& folder, const QStringList& arguments) {
  const QByteArray frame = MessageFor(arguments).Encode();
  const QStringList names = HandOverSocketNames(folder);
  const QDeadlineTimer deadline(kWaitMs);
  // The holder may end meanwhile and leave the folder to this start.
  for (;;) {
    if (m_lock.TryAcquire(folder) != marvik::CFolderLock::Result::kHeld) return RunHere(folder);
    if (frame.isEmpty()) {
      m_strProblem = QStringLiteral("コマンドラインが長すぎるため、起動中の marvik に渡せません。");
      return Outcome::kFailed;
    }
    if (SendHandOver(names, frame, deadline)) return Outcome::kHandedOver;
    if (deadline.hasExpired()) break;
    QThread::msleep(kRetryPauseMs);
  }
  m_strProblem = QStringLiteral("データフォルダ %1 は起動中の別の marvik が使っていますが、応答がありません。"
                                "その marvik を終了してから、もう一度起動してください。")
                     .arg(QString::fromStdString(folder));
  return Outcome::kFailed;
}

CSingleStart::Outcome CSingleStart::RunHere(const std::string& folder) {
  if (!m_lock.IsHeld()) {
    marvik::Notifier().ShowMessage("データフォルダをロックできないため、同じフォルダを使う別の marvik を確かめずに起動します（" +
                                   m_lock.Problem() + "）。");
    return Outcome::kRunHere;
  }
  if (!m_server.Listen(folder)) {
    marvik::Notifier().ShowMessage("後から起動した marvik のアドレスやファイルを受け取れません（" +
                                   m_server.Problem().toStdString() + "）。");
  }
  return Outcome::kRunHere;
}
