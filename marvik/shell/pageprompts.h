#pragma once

#include <QObject>

class QAuthenticator;
class QUrl;
class QWebEngineCertificateError;
class QWebEnginePage;
class QWidget;

// The questions a page's engine asks the user: whether to go on to a host whose certificate has
// a fault (nothing is accepted without the user's 続行, which holds for that host until the
// program ends), and the user name and password a site (401) or a proxy (407) asks for.
class CPagePrompts final : public QObject {
  Q_OBJECT
  Q_DISABLE_COPY_MOVE(CPagePrompts)

 public:
  // Answers for `page`, with its dialogs over `dialogParent`.
  CPagePrompts(QWebEnginePage* page, QWidget* dialogParent);

  // Whether the user chose 続行 for `host` in this run.
  static bool IsTrustedHost(const QString& host);

 private:
  void HandleCertificateError(const QWebEngineCertificateError& error);
  void HandleAuthentication(const QUrl& url, QAuthenticator* authenticator);
  void HandleProxyAuthentication(const QUrl& url, QAuthenticator* authenticator, const QString& proxyHost);

  QWidget* m_pDialogParent;
};
