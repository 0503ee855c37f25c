// Reading the index site over time in the real program: the tree reloads itself on a timer
// (a failing timed reload says so in the status bar and opens no message box).
#include "marvik/settings/appsettings.h"
#include "marvik/shell/mainframe.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/refreshtimer.h"
#include "tests/shell/guitestsupport.h"

#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <string>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

std::string DataIni(const std::string& reading) {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nDateFormat=%Y/%m/%d\r\n[Reading]\r\n" +
         reading;
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

// How often the site's log shows the top page asked for.
int TopPageRequests(CProgramFixture& program) {
  const std::string log = program.Site().ReadLog();
  const std::string key = "\"path\":\"/orvantis/\"";
  int count = 0;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++count;
  return count;
}

QString StatusText(CProgramFixture& program) { return program.Frame().StatusBarWidget()->currentMessage(); }

// A second of the setting's minute, so that a timed reload comes within the test.
class CSecondMinutes final {
 public:
  CSecondMinutes() { qputenv("MARVIK_REFRESH_SECONDS", "1"); }
  ~CSecondMinutes() { qunsetenv("MARVIK_REFRESH_SECONDS"); }
  CSecondMinutes(const CSecondMinutes&) = delete;
  CSecondMinutes& operator=(const CSecondMinutes&) = delete;
};

}  // namespace

class ReadingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void timerReloadsTheTopPage();
  void failingTimedReloadTellsTheStatusBarOnly();
  void noTimerByDefault();
};

void ReadingTest::timerReloadsTheTopPage() {
  const CSecondMinutes seconds;
  CProgramFixture program(DataIni("RefreshMinutes=1\r\n"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(Tree(program).RefreshTimer()->IsActive());
  const int first = TopPageRequests(program);
  QVERIFY(first >= 1);
  QVERIFY(WaitFor([&] { return TopPageRequests(program) > first; }));
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && StatusText(program) == QStringLiteral("Done"); }));
  QVERIFY(Tree(program).GetTreeCtrl()->model()->rowCount() > 0);
  QVERIFY(program.Dismisser().Texts().isEmpty());
}

// The site stops between two timed reloads: the next one shows the saved copy, says in the
// status bar that it failed, and leaves no message box for an unattended window.
void ReadingTest::failingTimedReloadTellsTheStatusBarOnly() {
  const CSecondMinutes seconds;
  CProgramFixture program(DataIni("RefreshMinutes=1\r\n"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const int leaves = Tree(program).GetTreeCtrl()->model()->rowCount();
  program.Site().Stop();
  const QString failed = QStringLiteral("自動更新: トップページのダウンロードに失敗しました。");
  QVERIFY(WaitFor([&] { return StatusText(program).startsWith(failed); }));
  QVERIFY2(StatusText(program).contains(QStringLiteral("保存済みのコピー")), qPrintable(StatusText(program)));
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QCOMPARE(Tree(program).GetTreeCtrl()->model()->rowCount(), leaves);
  QVERIFY2(program.Dismisser().Texts().isEmpty(), qPrintable(program.Dismisser().Texts().join(QLatin1Char('|'))));
}

// Without the key, and after the settings set it to 0, no timer runs.
void ReadingTest::noTimerByDefault() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(!Tree(program).RefreshTimer()->IsActive());
  program.Frame().GetSettings()->SetRefreshMinutes(5);
  Tree(program).ApplyRefreshSettings();
  QVERIFY(Tree(program).RefreshTimer()->IsActive());
  QCOMPARE(Tree(program).RefreshTimer()->IntervalMs(), 5 * 60'000);
  program.Frame().GetSettings()->SetRefreshMinutes(0);
  Tree(program).ApplyRefreshSettings();
  QVERIFY(!Tree(program).RefreshTimer()->IsActive());
}

MARVIK_GUI_TEST_MAIN(ReadingTest)
#include "reading_test.moc"
