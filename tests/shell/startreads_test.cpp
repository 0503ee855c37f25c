// The real start reads data.ini once: the frame, the tree bar, the first tab, its headers and the
// start-up notices check all take their settings from the one reading.
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/mainframe.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/filewatch.h"

#include <QMdiArea>
#include <QTest>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

class StartReadsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startReadsDataIniOnce();
};

void StartReadsTest::startReadsDataIniOnce() {
  CProgramFixture program(CProgramFixture::DefaultDataIni() + "[Headline]\r\nMain={SITE}info.dat\r\nAutoCheck=enable\r\n");
  marvik::test::CFileWatch watch(program.DataDir(), "data.ini");
  QVERIFY(watch.IsWatching());
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  // The notices check has stored the new stamp, the program's own write: no reason to read again.
  QVERIFY(WaitFor([&] { return watch.Replacements() >= 1; }));
  // A new tab takes its start page from the settings after that write: a reading of the file
  // that the write set off would come by then.
  QVERIFY(program.Frame().RouteCommand(res::ID_FILE_NEW));
  QVERIFY(WaitFor([&] { return program.Frame().MdiClient()->subWindowList().size() == 2; }));
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  QCOMPARE(watch.Opens(), 1);
}

MARVIK_GUI_TEST_MAIN(StartReadsTest)
#include "startreads_test.moc"
