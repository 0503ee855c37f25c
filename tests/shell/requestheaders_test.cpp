// The configured Referer and User-Agent against the real browser engine: two loopback servers
// on two hosts log what each request carried. The tab's own navigations (the start page, a typed
// address, a link, a pop-up opened into a tab) carry the configured Referer, or as much of it as
// the engine lets a request carry, and never fail for it; the page's image and a frame of the
// other host carry the engine's own; every request carries the configured User-Agent.
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "tests/shell/guitestsupport.h"

#include <httplib.h>

#include <QTest>
#include <map>
#include <mutex>
#include <thread>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;
using marvik::test::ClickElement;

namespace {

const QString kAgent = QStringLiteral("TestAgent/2.0");
const QString kNone = QStringLiteral("(none)");

// An HTTP server on `host` of loopback that keeps the Referer and User-Agent of the last request
// for each path. "/start" has an image of its own, a frame of `frameSite` and two links there,
// one opening a new window; any other path is a small page titled with its path.
class CHeaderLogServer final {
 public:
  explicit CHeaderLogServer(const char* host) : m_host(host) {
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(m_mutex);
        m_seen[request.path] = {request.has_header("Referer") ? request.get_header_value("Referer") : "(none)",
                                request.get_header_value("User-Agent")};
      }
      std::string body = "<html><head><title>" + request.path + "</title></head><body>";
      if (request.path == "/start") {
        body += "<img src=\"/img.png\"><iframe src=\"" + m_frameSite + "/frame\"></iframe>"
                "<a id=\"link\" href=\"" + m_frameSite + "/linked\">link</a>"
                "<a id=\"popup\" target=\"_blank\" href=\"" + m_frameSite + "/popup\">popup</a>";
      }
      response.set_content(body + "</body></html>", "text/html");
    });
    m_nPort = m_server.bind_to_any_port(host);
    if (m_nPort > 0) m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~CHeaderLogServer() {
    if (m_thread.joinable()) {
      m_server.stop();
      m_thread.join();
    }
  }
  CHeaderLogServer(const CHeaderLogServer&) = delete;
  CHeaderLogServer& operator=(const CHeaderLogServer&) = delete;

  void SetFrameSite(const std::string& site) { m_frameSite = site; }
  bool IsRunning() const { return m_nPort > 0; }
  std::string Site() const { return "http://" + m_host + ":" + std::to_string(m_nPort); }
  bool Saw(const std::string& path) {
    std::lock_guard lock(m_mutex);
    return m_seen.count(path) != 0;
  }
  QString Referer(const std::string& path) { return Header(path, 0); }
  QString Agent(const std::string& path) { return Header(path, 1); }

 private:
  QString Header(const std::string& path, int which) {
    std::lock_guard lock(m_mutex);
    const auto found = m_seen.find(path);
    if (found == m_seen.end()) return QStringLiteral("(not asked for)");
    return QString::fromStdString(which == 0 ? found->second.first : found->second.second);
  }

  std::string m_host;
  std::string m_frameSite;
  httplib::Server m_server;
  std::thread m_thread;
  int m_nPort = 0;
  std::mutex m_mutex;
  std::map<std::string, std::pair<std::string, std::string>> m_seen;
};

QString Expand(QString text, const CHeaderLogServer& own, const CHeaderLogServer& other) {
  return text.replace(QStringLiteral("{A}"), QString::fromStdString(own.Site()))
      .replace(QStringLiteral("{B}"), QString::fromStdString(other.Site()));
}

}  // namespace

class RequestHeadersTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void eachRequestCarriesItsReferer_data();
  void eachRequestCarriesItsReferer();
};

// {A} is the start page's server (127.0.0.1), {B} the other host's (127.0.0.2). The engine's own
// Referer for the image is the page's address, for the frame and the page's links its origin.
void RequestHeadersTest::eachRequestCarriesItsReferer_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<QString>("referer");
  QTest::addColumn<QString>("startPage");  // the start page, {A}/start
  QTest::addColumn<QString>("typed");      // an address of {B} typed into the tab
  QTest::addColumn<QString>("link");       // a link of the start page to {B}
  QTest::addColumn<QString>("popup");      // a link to {B} that opens a new window (a new tab)
  QTest::addColumn<QString>("image");      // the start page's image on {A}
  QTest::addColumn<QString>("frame");      // the start page's frame on {B}

  const QString origin = QStringLiteral("http://referer.example/");
  const QString image = QStringLiteral("{A}/start");
  const QString engines = QStringLiteral("{A}/");
  QTest::newRow("origin only") << "Munual" << origin << origin << origin << origin << origin << image << engines;
  QTest::newRow("with a path: its origin") << "Munual" << "http://referer.example/index.html" << origin << origin
                                           << origin << origin << image << engines;
  QTest::newRow("with a query: its origin") << "Munual" << "http://referer.example/list?page=2#top" << origin
                                            << origin << origin << origin << image << engines;
  QTest::newRow("a path of the page's own origin, whole there") << "Munual" << "{A}/from/here.html"
                                                                << "{A}/from/here.html" << engines << engines
                                                                << engines << image << engines;
  QTest::newRow("https to http pages: left out") << "Munual" << "https://referer.example/" << kNone << kNone
                                                 << engines << engines << image << engines;
  QTest::newRow("another scheme: left out") << "Munual" << "ftp://referer.example/" << kNone << kNone << engines
                                            << engines << image << engines;
  QTest::newRow("not an address: left out") << "Munual" << "not a referrer" << kNone << kNone << engines << engines
                                            << image << engines;
  QTest::newRow("Auto sends none of it") << "Auto" << origin << kNone << kNone << engines << engines << image
                                         << engines;
}

void RequestHeadersTest::eachRequestCarriesItsReferer() {
  QFETCH(QString, mode);
  QFETCH(QString, referer);
  CHeaderLogServer own("127.0.0.1");
  CHeaderLogServer other("127.0.0.2");
  QVERIFY(own.IsRunning());
  QVERIFY(other.IsRunning());
  own.SetFrameSite(other.Site());
  QFETCH(QString, startPage);
  QFETCH(QString, typed);
  QFETCH(QString, link);
  QFETCH(QString, popup);
  QFETCH(QString, image);
  QFETCH(QString, frame);
  const auto expected = [&](const QString& text) { return Expand(text, own, other); };
  CProgramFixture program("[Main]\r\nhome=Original_Setting\r\nHomeURL=" + own.Site() +
                          "/start\r\nZelURL={SITE}orvantis/\r\n"
                          "[Web]\r\nUserAgent=" + kAgent.toStdString() + "\r\nReferer=" +
                          Expand(referer, own, other).toStdString() + "\r\nUserAgent-mode=" + mode.toStdString() +
                          "\r\n");
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("/start")));  // the page did not fail
  CMarvik_mView* view = program.ActiveView();
  QVERIFY(WaitFor([&] { return own.Saw("/img.png") && other.Saw("/frame"); }));

  // A real click: a window that a script opens by itself is blocked.
  QVERIFY(ClickElement(view, QStringLiteral("#popup")));
  QVERIFY(WaitFor([&] { return other.Saw("/popup"); }));
  QVERIFY(WaitFor([&] { return program.ActiveView() != view && program.ActiveView()->title() == QStringLiteral("/popup"); }));
  view->page()->runJavaScript(QStringLiteral("document.getElementById('link').click();"));
  QVERIFY(WaitFor([&] { return view->title() == QStringLiteral("/linked"); }));
  view->Navigate2(QString::fromStdString(other.Site() + "/typed"));
  QVERIFY(WaitFor([&] { return view->title() == QStringLiteral("/typed"); }));

  QCOMPARE(own.Referer("/start"), expected(startPage));
  QCOMPARE(other.Referer("/typed"), expected(typed));
  QCOMPARE(other.Referer("/linked"), expected(link));
  QCOMPARE(other.Referer("/popup"), expected(popup));
  QCOMPARE(own.Referer("/img.png"), expected(image));
  QCOMPARE(other.Referer("/frame"), expected(frame));
  for (CHeaderLogServer* server : {&own, &other}) {
    for (const char* path : {"/start", "/typed", "/linked", "/popup", "/img.png", "/frame"}) {
      if (server->Saw(path)) QCOMPARE(server->Agent(path), kAgent);
    }
  }
  QString agent;
  view->page()->runJavaScript(QStringLiteral("navigator.userAgent"), [&](const QVariant& v) { agent = v.toString(); });
  QVERIFY(WaitFor([&] { return !agent.isEmpty(); }));
  QCOMPARE(agent, kAgent);
}

MARVIK_GUI_TEST_MAIN(RequestHeadersTest)
#include "requestheaders_test.moc"
