#include "marvik/shell/page/pageprompts.h"

#include "marvik/dialogs/certificateerrordlg.h"
#include "marvik/dialogs/logindlg.h"

#include <QAuthenticator>
#include <QCryptographicHash>
#include <QSet>
#include <QSslCertificate>
#include <QUrl>
#include <QWebEnginePage>

namespace {

// One 続行: a certificate with its fault, as shown by one host and port. Another certificate,
// another port or another fault asks again.
QString TrustKey(const QUrl& url, const QByteArray& leafSha256, QWebEngineCertificateError::Type fault) {
  return QStringLiteral("%1|%2|%3|%4")
      .arg(url.host().toLower())
      .arg(url.port(443))
      .arg(QString::fromLatin1(leafSha256.toHex()))
      .arg(static_cast<int>(fault));
}

// The digest of the certificate the server showed; empty when the engine gave none (then
// nothing is remembered, and every load asks).
QByteArray LeafSha256(const QWebEngineCertificateError& error) {
  const QList<QSslCertificate> chain = error.certificateChain();
  if (chain.isEmpty() || chain.first().isNull()) return {};
  return QCryptographicHash::hash(chain.first().toDer(), QCryptographicHash::Sha256);
}

QString TrustKey(const QWebEngineCertificateError& error) {
  const QByteArray digest = LeafSha256(error);
  return digest.isEmpty() ? QString() : TrustKey(error.url(), digest, error.type());
}

// The certificates the user chose to go on with; kept for the run only, never written.
QSet<QString>& TrustedCertificates() {
  static QSet<QString> keys;
  return keys;
}

// The host as the user sees it, with its port when the address names one.
QString ShownHost(const QUrl& url) {
  return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

// Fills `authenticator` from the dialog, or leaves it null (which cancels the request).
void AskForLogin(CLoginDlg::Kind kind, const QString& host, QAuthenticator* authenticator, QWidget* parent) {
  CLoginDlg dialog(kind, host, authenticator->realm(), parent);
  if (dialog.exec() != QDialog::Accepted) {
    *authenticator = QAuthenticator();
    return;
  }
  authenticator->setUser(dialog.User());
  authenticator->setPassword(dialog.Password());
}

}  // namespace

CPagePrompts::CPagePrompts(QWebEnginePage* page, QWidget* dialogParent) : QObject(page), m_pDialogParent(dialogParent) {
  connect(page, &QWebEnginePage::certificateError, this, &CPagePrompts::HandleCertificateError);
  connect(page, &QWebEnginePage::authenticationRequired, this, &CPagePrompts::HandleAuthentication);
  connect(page, &QWebEnginePage::proxyAuthenticationRequired, this, &CPagePrompts::HandleProxyAuthentication);
}

bool CPagePrompts::IsTrusted(const QUrl& url, const QByteArray& leafSha256, QWebEngineCertificateError::Type fault) {
  return TrustedCertificates().contains(TrustKey(url, leafSha256, fault));
}

// The question waits in a window-modal dialog; the engine holds the load until it is answered
// and rejects the certificate if the page goes first.
void CPagePrompts::HandleCertificateError(const QWebEngineCertificateError& error) {
  const QString key = TrustKey(error);
  if (error.isOverridable() && !key.isEmpty() && TrustedCertificates().contains(key)) {
    QWebEngineCertificateError(error).acceptCertificate();
    return;
  }
  QWebEngineCertificateError pending(error);
  pending.defer();
  auto* dialog = new CCertificateErrorDlg(ShownHost(error.url()), error.description(), error.isOverridable(),
                                          m_pDialogParent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [pending, key](int result) mutable {
    if (result == QDialog::Accepted && pending.isOverridable()) {
      if (!key.isEmpty()) TrustedCertificates().insert(key);
      pending.acceptCertificate();
    } else {
      pending.rejectCertificate();
    }
  });
  dialog->open();
}

void CPagePrompts::HandleAuthentication(const QUrl& url, QAuthenticator* authenticator) {
  AskForLogin(CLoginDlg::Kind::Site, ShownHost(url), authenticator, m_pDialogParent);
}

void CPagePrompts::HandleProxyAuthentication(const QUrl&, QAuthenticator* authenticator, const QString& proxyHost) {
  AskForLogin(CLoginDlg::Kind::Proxy, proxyHost, authenticator, m_pDialogParent);
}
