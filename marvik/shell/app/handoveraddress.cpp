#include "marvik/shell/app/handoveraddress.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A socket address (sockaddr_un::sun_path) holds 108 bytes with the ending NUL.
constexpr qsizetype kMaxSocketPathBytes = 107;

QString SocketName(const std::string& folder) {
  QString canonical = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
  if (canonical.isEmpty()) canonical = QString::fromStdString(folder);
  const QByteArray digest = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256);
  return QStringLiteral("marvik-") + QString::fromLatin1(digest.left(16).toHex());
}

// The runtime folder when only this user can enter it; a socket there needs no other guard.
QString PrivateRuntimeFolder() {
  const QByteArray folder = qgetenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (folder.isEmpty() || folder[0] != '/' || ::stat(folder.constData(), &st) != 0) return {};
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) return {};
  return QString::fromLocal8Bit(folder);
}

}  // namespace

QStringList HandOverSocketNames(const std::string& folder) {
  const QString name = SocketName(folder);
  QStringList names;
  const QString runtime = PrivateRuntimeFolder();
  const QString inRuntime = runtime + QLatin1Char('/') + name;
  if (!runtime.isEmpty() && inRuntime.toLocal8Bit().size() <= kMaxSocketPathBytes) names.append(inRuntime);
  names.append(name);
  return names;
}
