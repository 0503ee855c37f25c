// A tab whose renderer process ends, against the real browser engine: the tab shows the local
// crash page, the other tabs go on, and 再読み込み (a click on it, or Ctrl+R) brings the page back.
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/crashrecovery.h"
#include "tests/shell/guitestsupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QSignalSpy>
#include <QTest>
#include <csignal>
#include <sys/types.h>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;
using marvik::test::Evaluate;
using marvik::test::CentreOf;

namespace {

const QString kStartTitle = QStringLiteral("Orvantis demo");
const QString kHeadersTitle = QStringLiteral("Request headers");
const QString kCrashTitle = QStringLiteral("ページを表示できません");

bool WaitForTitle(CMarvik_mView* view, const QString& title) {
  return WaitFor([&] { return view->title() == title; });
}

// Ends the renderer of `view` the hard way.
bool KillRenderer(CMarvik_mView* view) {
  const qint64 pid = view->page()->renderProcessPid();
  return pid > 0 && ::kill(static_cast<pid_t>(pid), SIGKILL) == 0;
}

}  // namespace

class CrashPageTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void killedRendererShowsTheCrashPageInItsTabOnly();
  void crashPageEscapesTheAddress();
};

void CrashPageTest::killedRendererShowsTheCrashPageInItsTabOnly() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CMarvik_mView* crashed = program.ActiveView();
  QVERIFY(program.WaitForTitle(kStartTitle));
  const QUrl start = crashed->url();
  // Another site, so that the other tab has a renderer of its own.
  CMarvik_mView* other = frame.OpenNewTab();
  QVERIFY(other != nullptr && other != crashed);
  other->Navigate2(QStringLiteral("http://localhost:%1/headers").arg(program.Site().Port()));
  QVERIFY(WaitForTitle(other, kHeadersTitle));
  const qint64 otherPid = other->page()->renderProcessPid();
  QVERIFY(otherPid != crashed->page()->renderProcessPid());

  frame.MdiClient()->setActiveSubWindow(crashed->GetParentFrame());
  QVERIFY(KillRenderer(crashed));
  QVERIFY(WaitForTitle(crashed, kCrashTitle));
  QCOMPARE(crashed->url(), start);  // the address bar still names the page
  QCOMPARE(other->title(), kHeadersTitle);
  QCOMPARE(other->page()->renderProcessPid(), otherPid);
  QCOMPARE(Evaluate(other, QStringLiteral("document.title")).toString(), kHeadersTitle);

  // A click on 再読み込み, as the user gives it.
  const QPoint reload = CentreOf(crashed, QStringLiteral("#reload"));
  QVERIFY(!reload.isNull());
  QVERIFY(crashed->focusProxy() != nullptr);
  QTest::mouseClick(crashed->focusProxy(), Qt::LeftButton, {}, reload);
  QVERIFY(WaitForTitle(crashed, kStartTitle));
  QCOMPARE(crashed->url(), start);

  // Ctrl+R on the crash page goes back to the page too, rather than reload the crash page.
  QVERIFY(KillRenderer(crashed));
  QVERIFY(WaitForTitle(crashed, kCrashTitle));
  frame.activateWindow();
  crashed->setFocus(Qt::MouseFocusReason);
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == crashed->focusProxy(); }));
  QTest::keyClick(crashed->focusProxy(), Qt::Key_R, Qt::ControlModifier);
  QVERIFY(WaitForTitle(crashed, kStartTitle));
}

// An address with markup in it stays text on the crash page.
void CrashPageTest::crashPageEscapesTheAddress() {
  const QString html = CCrashRecovery::CrashPageHtml(QUrl(QStringLiteral("http://example.invalid/?q=\"><script>x</script>")),
                                                     QWebEnginePage::CrashedTerminationStatus);
  QVERIFY(!html.contains(QStringLiteral("<script>")));
  QVERIFY(html.contains(QStringLiteral("再読み込み")));
}

MARVIK_GUI_TEST_MAIN(CrashPageTest)
#include "crashpage_test.moc"
