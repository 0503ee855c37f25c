// Cancelling the top page's load in the real program: Esc on the tree and the status bar's
// button, while the index site drips the page a byte a second.
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"

#include <QApplication>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

using marvik::test::CProgramFixture;
using marvik::test::LeafRows;
using marvik::test::FocusTree;
using marvik::test::WaitFor;

namespace {

std::string DataIni() {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Date\r\nDateFormat=%Y/%m/%d\r\n";
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

}  // namespace

class TopCancelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cancelShowsTheLastGoodCopy_data();
  void cancelShowsTheLastGoodCopy();
};

void TopCancelTest::cancelShowsTheLastGoodCopy_data() {
  QTest::addColumn<bool>("byKey");
  QTest::addColumn<QString>("fault");
  QTest::newRow("Esc on the tree, headers dripped") << true << QStringLiteral("trickle-headers:1000");
  QTest::newRow("the button, body dripped") << false << QStringLiteral("trickle:1000");
}

// A reload whose page drips would take minutes to fail; the cancel ends it at once, without a
// message, and the tree shows the last good copy of the page again, which the status bar names.
void TopCancelTest::cancelShowsTheLastGoodCopy() {
  QFETCH(bool, byKey);
  QFETCH(QString, fault);
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QTreeView* tree = Tree(program).GetTreeCtrl();
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && tree->model()->rowCount() > 0; }));
  tree->expandAll();
  const int leaves = static_cast<int>(LeafRows(tree->model()).size());
  QVERIFY(leaves > 0);
  CMainFrame& frame = program.Frame();
  QToolButton* cancel = frame.CancelRangeWidget();
  QVERIFY(WaitFor([&] { return !cancel->isVisible(); }));

  QVERIFY(program.Site().SetFault("/orvantis/", fault.toStdString()));
  frame.RouteCommand(res::ID_TREE_RELOAD);
  QVERIFY(WaitFor([&] { return cancel->isVisible(); }));
  // Kept: the program shows nothing when the first dripped bytes arrive, so no event can stand in.
  QTest::qWait(1500);  // a byte or two has come
  QVERIFY(Tree(program).IsLoading());
  if (byKey) {
    QVERIFY(FocusTree(program));
    QTest::keyClick(tree, Qt::Key_Escape);
  } else {
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
  // Far less than the low-speed limit's 30 seconds.
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }, 10000));
  QVERIFY(WaitFor([&] { return !cancel->isVisible(); }));
  QVERIFY2(frame.StatusBarWidget()->currentMessage().startsWith(QStringLiteral("中止しました 保存済みのコピー (")),
           qPrintable(frame.StatusBarWidget()->currentMessage()));
  tree->expandAll();
  QCOMPARE(static_cast<int>(LeafRows(tree->model()).size()), leaves);
  QVERIFY2(program.Dismisser().Texts().isEmpty(), qPrintable(program.Dismisser().Texts().join(QStringLiteral("\n"))));
}

MARVIK_GUI_TEST_MAIN(TopCancelTest)

#include "topcancel_test.moc"
