// The questions the engine asks, against the real browser engine: a certificate error from a
// local HTTPS server with a self-signed certificate (中止 by Enter shows nothing of the page,
// 続行 shows it and holds for that certificate at that host and port only), and the login that the index site's members' page asks
// for (401).
#include "marvik/dialogs/certificateerrordlg.h"
#include "marvik/dialogs/logindlg.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/pageprompts.h"
#include "tests/shell/guitestsupport.h"

#include <httplib.h>

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <memory>
#include <thread>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

const QString kSecureTitle = QStringLiteral("Secure page");
const QString kMembersTitle = QStringLiteral("Members only");

// An HTTPS server on loopback with a certificate made for the test run (self-signed, so that
// no authority vouches for it); it counts the requests that got through the handshake.
class CSelfSignedServer final {
 public:
  explicit CSelfSignedServer(const std::string& folder, const std::string& name = "server") {
    const QString cert = QString::fromStdString(folder + name + "-cert.pem");
    const QString key = QString::fromStdString(folder + name + "-key.pem");
    const int made = QProcess::execute(QStringLiteral("openssl"),
                                       {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                                        QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                                        QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                                        QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert});
    if (made != 0) return;
    QFile pem(cert);
    if (pem.open(QIODevice::ReadOnly)) {
      m_sha256 = QCryptographicHash::hash(QSslCertificate(pem.readAll()).toDer(), QCryptographicHash::Sha256);
    }
    m_server = std::make_unique<httplib::SSLServer>(cert.toLocal8Bit().constData(), key.toLocal8Bit().constData());
    if (!m_server->is_valid()) return;
    m_server->Get(".*", [this](const httplib::Request&, httplib::Response& response) {
      ++m_nRequests;
      response.set_content("<html><head><title>Secure page</title></head><body>secret</body></html>", "text/html");
    });
    m_nPort = m_server->bind_to_any_port("127.0.0.1");
    if (m_nPort > 0) m_thread = std::thread([this] { m_server->listen_after_bind(); });
  }
  ~CSelfSignedServer() {
    if (m_thread.joinable()) {
      m_server->stop();
      m_thread.join();
    }
  }
  CSelfSignedServer(const CSelfSignedServer&) = delete;
  CSelfSignedServer& operator=(const CSelfSignedServer&) = delete;

  bool IsRunning() const { return m_nPort > 0; }
  QString Url(const char* path) const { return QStringLiteral("https://127.0.0.1:%1%2").arg(m_nPort).arg(QLatin1String(path)); }
  int Requests() const { return m_nRequests; }
  // The SHA-256 digest of the certificate's DER form.
  const QByteArray& Sha256() const { return m_sha256; }

 private:
  QByteArray m_sha256;
  std::unique_ptr<httplib::SSLServer> m_server;
  std::thread m_thread;
  int m_nPort = 0;
  std::atomic<int> m_nRequests{0};
};

template <typename Dialog>
Dialog* OpenDialog() {
  return qobject_cast<Dialog*>(QApplication::activeModalWidget());
}

// Navigates and waits for the load to end, whatever its outcome.
bool LoadAndWait(CMarvik_mView* view, const QString& address, bool* ok = nullptr) {
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->Navigate2(address);
  if (!WaitFor([&] { return !finished.isEmpty(); })) return false;
  if (ok != nullptr) *ok = finished.last().at(0).toBool();
  return true;
}

}  // namespace

class PagePromptsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void certificateErrorAsksAndAbortShowsNothing();
  void continueTrustsOneCertificateAtOnePort();
  void loginDialogSendsTheCredentials();
};

void PagePromptsTest::certificateErrorAsksAndAbortShowsNothing() {
  CProgramFixture program;
  CSelfSignedServer server(program.DataDir());
  QVERIFY(server.IsRunning());
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* view = program.ActiveView();
  program.Dismisser().SetPaused(true);

  // Enter answers 中止, the default.
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->Navigate2(server.Url("/"));
  CCertificateErrorDlg* dialog = nullptr;
  QVERIFY(WaitFor([&] { return (dialog = OpenDialog<CCertificateErrorDlg>()) != nullptr; }));
  const QString message = dialog->findChild<QLabel*>(QStringLiteral("message"))->text();
  QVERIFY2(message.contains(QStringLiteral("127.0.0.1:")), qPrintable(message));
  QVERIFY(dialog->AbortButton()->isDefault());
  QCOMPARE(dialog->AbortButton()->text(), QStringLiteral("中止"));
  QCOMPARE(dialog->ContinueButton()->text(), QStringLiteral("続行"));
  QVERIFY(!dialog->accessibleName().isEmpty());
  QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : dialog, Qt::Key_Return);
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }));
  QCOMPARE(finished.last().at(0).toBool(), false);
  QVERIFY(view->title() != kSecureTitle);
  QCOMPARE(server.Requests(), 0);  // the page was never asked for
  const auto selfSigned = QWebEngineCertificateError::CertificateAuthorityInvalid;
  QVERIFY(!CPagePrompts::IsTrusted(QUrl(server.Url("/")), server.Sha256(), selfSigned));

  // 続行 shows the page, and the certificate needs no second answer in this run.
  finished.clear();
  view->Navigate2(server.Url("/"));
  QVERIFY(WaitFor([&] { return (dialog = OpenDialog<CCertificateErrorDlg>()) != nullptr; }));
  QTest::mouseClick(dialog->ContinueButton(), Qt::LeftButton);
  QVERIFY(WaitFor([&] { return view->title() == kSecureTitle; }));
  QVERIFY(CPagePrompts::IsTrusted(QUrl(server.Url("/")), server.Sha256(), selfSigned));
  bool ok = false;
  QVERIFY(LoadAndWait(view, server.Url("/again"), &ok));
  QVERIFY(ok);
  QVERIFY(OpenDialog<CCertificateErrorDlg>() == nullptr);
  QVERIFY(server.Requests() >= 2);  // the page, the second page (and perhaps its icon)
}

// Two servers on one host, each on its own port with a certificate of its own: 続行 on the first
// trusts the first alone, for the run; the second asks, and 中止 there shows nothing of it.
void PagePromptsTest::continueTrustsOneCertificateAtOnePort() {
  CProgramFixture program;
  CSelfSignedServer first(program.DataDir(), "first");
  CSelfSignedServer second(program.DataDir(), "second");
  QVERIFY(first.IsRunning());
  QVERIFY(second.IsRunning());
  QVERIFY(first.Sha256() != second.Sha256());
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* view = program.ActiveView();
  program.Dismisser().SetPaused(true);

  view->Navigate2(first.Url("/"));
  CCertificateErrorDlg* dialog = nullptr;
  QVERIFY(WaitFor([&] { return (dialog = OpenDialog<CCertificateErrorDlg>()) != nullptr; }));
  QTest::mouseClick(dialog->ContinueButton(), Qt::LeftButton);
  QVERIFY(WaitFor([&] { return view->title() == kSecureTitle; }));

  // The other port's certificate is a question of its own.
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->Navigate2(second.Url("/"));
  QVERIFY2(WaitFor([&] { return (dialog = OpenDialog<CCertificateErrorDlg>()) != nullptr || !finished.isEmpty(); }),
           "neither a question nor a load");
  QVERIFY2(dialog != nullptr, "the second certificate was taken without a question");
  dialog->reject();
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }));
  QCOMPARE(finished.last().at(0).toBool(), false);
  QCOMPARE(second.Requests(), 0);
  const auto selfSigned = QWebEngineCertificateError::CertificateAuthorityInvalid;
  QVERIFY(!CPagePrompts::IsTrusted(QUrl(second.Url("/")), second.Sha256(), selfSigned));
  // The first certificate's trust holds for that port only.
  QVERIFY(!CPagePrompts::IsTrusted(QUrl(second.Url("/")), first.Sha256(), selfSigned));

  // The first server's certificate still needs no answer.
  bool ok = false;
  QVERIFY(LoadAndWait(view, first.Url("/later"), &ok));
  QVERIFY(ok);
  QVERIFY(OpenDialog<CCertificateErrorDlg>() == nullptr);
  QCOMPARE(view->title(), kSecureTitle);
}

void PagePromptsTest::loginDialogSendsTheCredentials() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* view = program.ActiveView();
  const QString members = QString::fromStdString(program.Site().Url()) + QStringLiteral("private/");
  // The engine waits for the dialog inside its request: a timer answers it there.
  struct Answer {
    bool login;
    QString realm;
    QString host;
  } seen{};
  bool answerWithLogin = false;
  QTimer answer;
  connect(&answer, &QTimer::timeout, &answer, [&] {
    CLoginDlg* dialog = OpenDialog<CLoginDlg>();
    if (dialog == nullptr) return;
    seen = {true, dialog->findChild<QLabel*>(QStringLiteral("realm"))->text(),
            dialog->findChild<QLabel*>(QStringLiteral("message"))->text()};
    QCOMPARE(dialog->PasswordField()->echoMode(), QLineEdit::Password);
    if (!answerWithLogin) {
      dialog->reject();
      return;
    }
    QTest::keyClicks(dialog->UserField(), QStringLiteral("reader"));
    QTest::keyClicks(dialog->PasswordField(), QStringLiteral("orvantis"));
    QTest::keyClick(dialog->PasswordField(), Qt::Key_Return);
  });
  program.Dismisser().SetPaused(true);
  answer.start(20);

  // Cancelled, the login leaves the page out.
  QVERIFY(LoadAndWait(view, members));
  QVERIFY(seen.login);
  QVERIFY2(seen.realm.contains(QStringLiteral("Orvantis members")), qPrintable(seen.realm));
  QVERIFY2(seen.host.contains(QStringLiteral("127.0.0.1")), qPrintable(seen.host));
  QVERIFY(view->title() != kMembersTitle);

  seen = {};
  answerWithLogin = true;
  view->Navigate2(members);
  QVERIFY(WaitFor([&] { return view->title() == kMembersTitle; }));
  QVERIFY(seen.login);
}

MARVIK_GUI_TEST_MAIN(PagePromptsTest)
#include "pageprompts_test.moc"
