// Windows a page opens, against the real browser engine and a loopback server of the test's own:
// a page that opens windows at load by itself opens no tab and the status bar says so, a window
// opened by a real click (a button's window.open, a link to a new window) opens one tab as
// before, and a site allowed from the status bar opens its windows, in this run and the next.
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/commandtarget.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "tests/shell/guitestsupport.h"

#include <httplib.h>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <string>
#include <thread>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;
using marvik::test::Evaluate;
using marvik::test::CentreOf;

namespace {

const QString kBlockedText = QStringLiteral("ポップアップをブロックしました");

// The pages of the test, on loopback: /flood?n=N opens N windows as it loads and then titles
// itself "Flood N"; /click has a button that opens a window and a link to a new window;
// /target is what they open.
class CPopupServer final {
 public:
  CPopupServer() {
    m_server.Get("/flood", [](const httplib::Request& request, httplib::Response& response) {
      const std::string n = request.has_param("n") ? request.get_param_value("n") : "100";
      response.set_content("<html><head><title>Flood</title><script>"
                           "for (var i = 0; i < " + n + "; ++i) window.open('/target?' + i);"
                           "document.title = 'Flood " + n + "';"
                           "</script></head><body>flood</body></html>",
                           "text/html");
    });
    m_server.Get("/click", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(
          "<html><head><title>Click</title><style>#open,#link{position:absolute;left:20px;width:200px;"
          "height:40px;display:block}#open{top:20px}#link{top:100px}</style></head><body>"
          "<button id='open' onclick=\"window.open('/target?button')\">open</button>"
          "<a id='link' href='/target?link' target='_blank'>link</a></body></html>",
          "text/html");
    });
    m_server.Get("/target", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("<html><head><title>Target</title></head><body>target</body></html>", "text/html");
    });
    m_nPort = m_server.bind_to_any_port("127.0.0.1");
    if (m_nPort > 0) m_thread = std::thread([this] { m_server.listen_after_bind(); });
  }
  ~CPopupServer() {
    if (m_thread.joinable()) {
      m_server.stop();
      m_thread.join();
    }
  }
  CPopupServer(const CPopupServer&) = delete;
  CPopupServer& operator=(const CPopupServer&) = delete;

  bool IsRunning() const { return m_nPort > 0; }
  // By the name "localhost": a host of its own, apart from the index site's 127.0.0.1.
  QString Url(const char* path) const { return QStringLiteral("http://localhost:%1%2").arg(m_nPort).arg(QLatin1String(path)); }

 private:
  httplib::Server m_server;
  std::thread m_thread;
  int m_nPort = 0;
};

int TabCount(CMainFrame& frame) { return frame.MdiClient()->subWindowList().size(); }

// Loads `url` in `view` and waits for its title.
bool Load(CMarvik_mView* view, const QString& url, const QString& title) {
  view->Navigate2(url);
  return WaitFor([&] { return view->title() == title; });
}

QToolButton* AllowButton(CMainFrame& frame) {
  return frame.StatusBarWidget()->findChild<QToolButton*>(QStringLiteral("allowpopups"));
}

// True while the status bar offers no allowance (a button there hidden).
bool OffersNothing(CMainFrame& frame) {
  frame.OnIdle();
  const QToolButton* button = AllowButton(frame);
  return button == nullptr || button->isHidden();
}

// True once the status bar says that pop-ups were blocked and offers to allow them.
bool ShowsBlocked(CMainFrame& frame) {
  return WaitFor([&] {
    frame.OnIdle();
    const QToolButton* button = AllowButton(frame);
    const auto* note = frame.StatusBarWidget()->findChild<QLabel*>(QStringLiteral("popupsblocked"));
    return note != nullptr && note->isVisible() && note->text() == kBlockedText && button != nullptr &&
           button->isVisible();
  });
}

// A script run in the page of `view` and its answer: the windows the page asked for before it
// reach the program first, so a tab that one of them opened is there when this returns.
bool RoundTrip(CMarvik_mView* view) {
  return !Evaluate(view, QStringLiteral("document.title")).toString().isEmpty();
}

bool Checked(CMainFrame& frame, int id) {
  CCmdUI ui;
  return frame.RouteUpdate(id, ui) && ui.enabled && ui.checked;
}

bool Quit(CProgramFixture& program) {
  QPointer<CMainFrame> frame = program.App().MainFrame();
  frame->close();
  return WaitFor([&] { return frame.isNull(); });
}

}  // namespace

class PopupsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void windowsOpenedAtLoadOpenNoTab();
  void aClickOpensOneTab_data();
  void aClickOpensOneTab();
  void anAllowedSiteOpensItsWindowsAcrossARestart();
};

// A hundred windows asked for at load: no tab, and the status bar says so.
void PopupsTest::windowsOpenedAtLoadOpenNoTab() {
  CPopupServer server;
  QVERIFY(server.IsRunning());
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* flooding = program.ActiveView();
  QVERIFY(Load(flooding, server.Url("/flood?n=100"), QStringLiteral("Flood 100")));
  QVERIFY(RoundTrip(flooding));
  QCOMPARE(TabCount(frame), 1);
  QVERIFY(ShowsBlocked(frame));
  QVERIFY(!Checked(frame, res::ID_POPUP_ALLOW));
  // Another page of the tab takes the offer away.
  QVERIFY(Load(program.ActiveView(), server.Url("/target"), QStringLiteral("Target")));
  QVERIFY(OffersNothing(frame));

  // A tab made anew from a history (a closed tab reopened) keeps the rule.
  QVERIFY(frame.RouteCommand(res::ID_FILE_NEW));
  QVERIFY(WaitFor([&] { return TabCount(frame) == 2; }));
  QVERIFY(Load(program.ActiveView(), server.Url("/flood?n=100"), QStringLiteral("Flood 100")));
  QVERIFY(frame.RouteCommand(res::ID_FILE_CLOSE));
  QVERIFY(WaitFor([&] { return TabCount(frame) == 1; }));
  QVERIFY(frame.RouteCommand(res::ID_REOPEN_TAB));
  QVERIFY(program.WaitForTitle(QStringLiteral("Flood 100")));
  flooding = program.ActiveView();
  QVERIFY(RoundTrip(flooding));
  QCOMPARE(TabCount(frame), 2);
  QVERIFY(ShowsBlocked(frame));
}

void PopupsTest::aClickOpensOneTab_data() {
  QTest::addColumn<QByteArray>("element");
  QTest::addColumn<QString>("opened");
  QTest::newRow("a button's window.open") << QByteArray("open") << QStringLiteral("/target?button");
  QTest::newRow("a link to a new window") << QByteArray("link") << QStringLiteral("/target?link");
}

// A real mouse click on the page opens exactly one tab, on the page asked for, and blocks nothing.
void PopupsTest::aClickOpensOneTab() {
  QFETCH(QByteArray, element);
  QFETCH(QString, opened);
  CPopupServer server;
  QVERIFY(server.IsRunning());
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* view = program.ActiveView();
  QVERIFY(Load(view, server.Url("/click"), QStringLiteral("Click")));
  const QPoint at = CentreOf(view, QLatin1Char('#') + QString::fromLatin1(element));
  QVERIFY(!at.isNull());
  QVERIFY(view->focusProxy() != nullptr);
  QTest::mouseClick(view->focusProxy(), Qt::LeftButton, {}, at);
  QVERIFY(WaitFor([&] { return TabCount(frame) == 2; }));
  QVERIFY(WaitFor([&] {
    CMarvik_mView* active = frame.GetActiveView();
    return active != nullptr && active != view && active->url() == QUrl(server.Url(opened.toLatin1().constData()));
  }));
  QVERIFY(RoundTrip(view));
  QCOMPARE(TabCount(frame), 2);
  frame.MdiClient()->setActiveSubWindow(view->GetParentFrame());
  QVERIFY(OffersNothing(frame));
}

// The status bar's button allows the site: the page loads again and opens its windows; the site
// stays allowed at the next start, and the menu's check item takes the allowance back.
void PopupsTest::anAllowedSiteOpensItsWindowsAcrossARestart() {
  CPopupServer server;
  QVERIFY(server.IsRunning());
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  CMarvik_mView* allowing = program.ActiveView();
  QVERIFY(Load(allowing, server.Url("/flood?n=3"), QStringLiteral("Flood 3")));
  QVERIFY(ShowsBlocked(program.Frame()));
  QToolButton* allow = AllowButton(program.Frame());
  QVERIFY(allow != nullptr && !allow->accessibleName().isEmpty());
  QTest::mouseClick(allow, Qt::LeftButton);
  QVERIFY(WaitFor([&] { return TabCount(program.Frame()) == 4; }));
  QVERIFY(RoundTrip(allowing));
  QCOMPARE(TabCount(program.Frame()), 4);

  QVERIFY(Quit(program));
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  const int before = TabCount(frame);  // the session may bring the earlier tabs back
  QVERIFY(Load(program.ActiveView(), server.Url("/flood?n=3"), QStringLiteral("Flood 3")));
  QVERIFY(WaitFor([&] { return TabCount(frame) == before + 3; }));

  // Taken back: the page's next load opens nothing.
  CMarvik_mView* flood = nullptr;
  QVERIFY(WaitFor([&] {
    for (QMdiSubWindow* window : frame.MdiClient()->subWindowList()) {
      auto* view = window->findChild<CMarvik_mView*>();
      if (view != nullptr && view->title() == QStringLiteral("Flood 3")) flood = view;
    }
    return flood != nullptr;
  }));
  frame.MdiClient()->setActiveSubWindow(flood->GetParentFrame());
  QVERIFY(WaitFor([&] { return Checked(frame, res::ID_POPUP_ALLOW); }));
  QVERIFY(frame.RouteCommand(res::ID_POPUP_ALLOW));
  QVERIFY(WaitFor([&] { return !Checked(frame, res::ID_POPUP_ALLOW); }));
  QVERIFY(ShowsBlocked(frame));
  QVERIFY(RoundTrip(flood));
  QCOMPARE(TabCount(frame), before + 3);
}

MARVIK_GUI_TEST_MAIN(PopupsTest)
#include "popups_test.moc"
