#include "marvik/shell/pageprompts.h"

#include "marvik/dialogs/certificateerrordlg.h"
#include "marvik/dialogs/logindlg.h"

#include <QAuthenticator>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>

namespace {

// The hosts the user chose to go on to; kept for the run only, never written.
QSet<QString>& TrustedHosts() {
  static QSet<QString> hosts;
  return hosts;
}

QString HostOf(const QUrl& url) { return url.host().toLower(); }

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

bool CPagePrompts::IsTrustedHost(const QString& host) { return TrustedHosts().contains(host.toLower()); }

// The question waits in a window-modal dialog; the engine holds the load until it is answered
// and rejects the certificate if the page goes first.
void CPagePrompts::HandleCertificateError(const QWebEngineCertificateError& error) {
  const QString host = HostOf(error.url());
  if (error.isOverridable() && TrustedHosts().contains(host)) {
    QWebEngineCertificateError(error).acceptCertificate();
    return;
  }
  QWebEngineCertificateError pending(error);
  pending.defer();
  auto* dialog = new CCertificateErrorDlg(ShownHost(error.url()), error.description(), error.isOverridable(),
                                          m_pDialogParent);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &QDialog::finished, this, [pending, host](int result) mutable {
    if (result == QDialog::Accepted && pending.isOverridable()) {
      TrustedHosts().insert(host);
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
