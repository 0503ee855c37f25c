// A state file that cannot be written, met as the user meets it: one message box and the same
// text in the status bar, however many changes fail after it, and the program goes on with the
// changes in memory. The real browser engine and the demo index site.
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/state/statedatabase.h"
#include "tests/shell/guitestsupport.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <sys/stat.h>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

class StateProblemTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void readOnlyStateFileIsToldOnceInABoxAndTheStatusBar();
};

// Without write permission bits the file is read-only for the super-user too, so the test holds
// whoever runs it.
void StateProblemTest::readOnlyStateFileIsToldOnceInABoxAndTheStatusBar() {
  CProgramFixture program;
  const std::string path = program.DataDir() + CStateDatabase::kFileName;
  { CStateDatabase made(path); }
  QCOMPARE(::chmod(path.c_str(), 0444), 0);
  QVERIFY(program.Start());
  QSignalSpy status(program.Frame().StatusBarWidget(), &QStatusBar::messageChanged);
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  for (int i = 0; i < 3; ++i) {
    QVERIFY(program.Frame().RouteCommand(res::ID_ZOOM_IN));
    program.Frame().GetState()->Flush();
  }
  // Each flush has handed its report, if any, to the UI thread before it returned.
  QVERIFY(marvik::test::WaitForPostedWork());
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  QCOMPARE(program.Dismisser().Texts().size(), 1);
  const QString text = program.Dismisser().Texts().first();
  QCOMPARE(text.count(QStringLiteral("書き込めません")), 1);  // nor added to the open box
  QVERIFY2(text.contains(QStringLiteral("書き込めません")) && text.contains(QString::fromStdString(path)),
           qPrintable(text));
  bool shown = false;
  for (const QList<QVariant>& message : status) shown = shown || message.first().toString() == text;
  QVERIFY2(shown, "the status bar never showed the report");
  // The zoom went on growing, and the state in memory keeps it for the run.
  CMarvik_mView* view = program.ActiveView();
  QVERIFY(view->zoomFactor() > 1.2);
  QCOMPARE(program.Frame().GetState()->Zoom(view->url().host().toStdString()), view->zoomFactor());
  ::chmod(path.c_str(), 0644);
}

MARVIK_GUI_TEST_MAIN(StateProblemTest)
#include "stateproblem_test.moc"
