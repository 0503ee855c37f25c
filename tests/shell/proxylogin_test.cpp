// A proxy that asks for a login (407), against the real browser engine: the engine is started
// with a proxy of the test's own on loopback, and a page of another host goes through it.
#include "marvik/dialogs/logindlg.h"
#include "marvik/shell/page/browserview.h"
#include "tests/shell/guitestsupport.h"

#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <thread>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

// A forward proxy on loopback with one account; it answers every request itself.
class CLoginProxy final {
 public:
  CLoginProxy() {
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      const auto expected = httplib::make_basic_authentication_header("proxyuser", "proxysecret", true);
      if (request.get_header_value(expected.first.c_str()) != expected.second) {
        response.status = 407;
        response.set_header("Proxy-Authenticate", "Basic realm=\"Marvik test proxy\"");
        response.set_content("<html><head><title>Proxy login</title></head></html>", "text/html");
        return;
      }
      ++m_nAuthorised;
      response.set_content("<html><head><title>Proxied page</title></head><body>through</body></html>", "text/html");
    });
    m_nPort = m_server.bind_to_any_port("127.0.0.1");
    if (m_nPort > 0) m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~CLoginProxy() {
    if (m_thread.joinable()) {
      m_server.stop();
      m_thread.join();
    }
  }
  CLoginProxy(const CLoginProxy&) = delete;
  CLoginProxy& operator=(const CLoginProxy&) = delete;

  int Port() const { return m_nPort; }
  int Authorised() const { return m_nAuthorised; }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_nPort = 0;
  std::atomic<int> m_nAuthorised{0};
};

CLoginProxy* g_pProxy = nullptr;

}  // namespace

class ProxyLoginTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void proxyLoginDialogSendsTheCredentials();
};

void ProxyLoginTest::proxyLoginDialogSendsTheCredentials() {
  QVERIFY(g_pProxy->Port() > 0);
  CProgramFixture program;
  QVERIFY(program.Start());
  CMarvik_mView* view = program.ActiveView();
  QString title;
  QString message;
  bool masked = false;
  // The engine waits for the dialog inside its request: a timer answers it there.
  QTimer answer;
  connect(&answer, &QTimer::timeout, &answer, [&] {
    auto* dialog = qobject_cast<CLoginDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    title = dialog->windowTitle();
    message = dialog->findChild<QLabel*>(QStringLiteral("message"))->text();
    masked = dialog->PasswordField()->echoMode() == QLineEdit::Password;
    QTest::keyClicks(dialog->UserField(), QStringLiteral("proxyuser"));
    QTest::keyClicks(dialog->PasswordField(), QStringLiteral("proxysecret"));
    QTest::keyClick(dialog->PasswordField(), Qt::Key_Return);
  });
  program.Dismisser().SetPaused(true);
  answer.start(20);
  view->Navigate2(QStringLiteral("http://marvik-proxied.invalid/"));
  QVERIFY(WaitFor([&] { return view->title() == QStringLiteral("Proxied page"); }));
  QCOMPARE(title, QStringLiteral("プロキシの認証"));
  QVERIFY2(message.contains(QStringLiteral("127.0.0.1")), qPrintable(message));
  QVERIFY(masked);
  QVERIFY(g_pProxy->Authorised() >= 1);
}

// The proxy runs before the engine starts, so that the engine's flags can name it.
int main(int argc, char** argv) {
  CLoginProxy proxy;
  g_pProxy = &proxy;
  QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  flags += QByteArray(" --proxy-server=http://127.0.0.1:") + QByteArray::number(proxy.Port());
  qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
  return marvik::test::RunGuiTests(argc, argv, [](int count, char** values) {
    ProxyLoginTest test;
    return QTest::qExec(&test, count, values);
  });
}

#include "proxylogin_test.moc"
