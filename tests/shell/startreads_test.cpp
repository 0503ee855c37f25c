// The real start reads data.ini once: the frame, the tree bar, the first tab, its headers and the
// start-up notices check all take their settings from the one reading.
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/filewatch.h"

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
  // A reload of the tree after that write asks the settings for the download's limits, which
  // are read afresh each time: a reading of the file that the write set off comes by its end.
  const size_t topRequests = program.Site().RequestCount("/orvantis/");
  QVERIFY(WaitFor([&] { return !program.Frame().TreeBar()->IsLoading(); }));
  QVERIFY(program.Frame().RouteCommand(res::ID_TREE_RELOAD));
  QVERIFY(WaitFor([&] {
    return program.Site().RequestCount("/orvantis/") > topRequests && !program.Frame().TreeBar()->IsLoading();
  }));
  QCOMPARE(watch.Opens(), 1);
}

MARVIK_GUI_TEST_MAIN(StartReadsTest)
#include "startreads_test.moc"
