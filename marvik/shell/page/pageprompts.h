#pragma once

#include <QObject>
#include <QWebEngineCertificateError>

class QAuthenticator;
class QUrl;
class QWebEnginePage;
class QWidget;

// The questions a page's engine asks the user: whether to go on to a host whose certificate has
// a fault (nothing is accepted without the user's 続行, which holds until the program ends for
// that host and port, that certificate and that fault only), and the user name and password a
// site (401) or a proxy (407) asks for.
class CPagePrompts final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CPagePrompts)

 public:
  // Answers for `page`, with its dialogs over `dialogParent`.
  CPagePrompts(QWebEnginePage* page, QWidget* dialogParent);

  // Whether the user chose 続行 in this run for the host and port of `url` showing the
  // certificate whose leaf has the SHA-256 digest `leafSha256` (of its DER form) with `fault`.
  static bool IsTrusted(const QUrl& url, const QByteArray& leafSha256, QWebEngineCertificateError::Type fault);

 private:
  void HandleCertificateError(const QWebEngineCertificateError& error);
  void HandleAuthentication(const QUrl& url, QAuthenticator* authenticator);
  void HandleProxyAuthentication(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost);

  QWidget* m_pDialogParent;
};
