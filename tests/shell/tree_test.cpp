// The index tree docked in the real program: the first load from the demo index site, its three
// views and their commands, and which clicks and keys open an article.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"
#include "tests/shell/treetestsupport.h"
#include "tests/shell/treeviewchange.h"
#include "tools/index-site/sitegenerator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QMdiArea>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSignalSpy>
#include <QTest>
#include <QAbstractItemModelTester>
#include <QTreeView>
#include <QDateTime>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

using marvik::test::CProgramFixture;
using marvik::test::ChangeViewAndWait;
using marvik::test::WaitFor;
using namespace marvik::test::tree;

class TreeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void firstLoadFillsTheTreeAndSaysDone();
  void viewsShapeTheTree_data();
  void viewsShapeTheTree();
  void openModesDecideWhatOpens_data();
  void openModesDecideWhatOpens();
  void clickOnTheSelectedArticleOpensNothing_data();
  void clickOnTheSelectedArticleOpensNothing();
  void keysOpenTheSelectedArticle();
  void viewCommandsCheckTheShownMode();
  void viewCommandsBuildTheTreeOffTheUiThread();
};

void TreeTest::firstLoadFillsTheTreeAndSaysDone() {
  CProgramFixture program(DataIni("Selected"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  const marvik::site::CSiteGenerator site(options);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  QCOMPARE(LeafCount(tree), static_cast<int>(site.TopArticles().size()));
  QCOMPARE(Tree(program).GetViewMode(), static_cast<int>(CIndexTreeBar::VIEW_BY_DATE_SOURCE));
  QVERIFY(WaitFor([&] { return program.Frame().StatusBarWidget()->currentMessage() == QStringLiteral("Done"); }));
}

void TreeTest::viewsShapeTheTree_data() {
  QTest::addColumn<int>("mode");
  QTest::addColumn<QString>("shape");
  QTest::newRow("by date") << 0 << QStringLiteral("2002/05/22(one,same,two,same0) 2002/06/01(three)");
  QTest::newRow("by source") << 1 << QStringLiteral("A(one,same,same0) B(two,three)");
  // Two headings on one day give one date group; the source sub-groups follow the headings.
  QTest::newRow("by date and source")
      << 2 << QStringLiteral("2002/05/22(A(one,same),B(two),A(same0)) 2002/06/01(B(three))");
}

void TreeTest::viewsShapeTheTree() {
  QFETCH(int, mode);
  QFETCH(QString, shape);
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program);
  QAbstractItemModelTester tester(Tree(program).GetTreeCtrl()->model(),
                                  QAbstractItemModelTester::FailureReportingMode::QtTest);
  QVERIFY(ChangeViewAndWait(Tree(program), mode));
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), shape);
  QCOMPARE(Tree(program).GetViewMode(), mode);
  // Each "0"-suffixed leaf finds its own article.
  QCOMPARE(Tree(program).OpenItem("same0", true), 0);
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == ArticleUrl(program, 4); }));
}

void TreeTest::openModesDecideWhatOpens_data() {
  QTest::addColumn<QString>("openMode");
  QTest::addColumn<bool>("selectOpens");
  QTest::addColumn<bool>("doubleClickOpens");
  QTest::newRow("Selected") << QStringLiteral("Selected") << true << false;
  QTest::newRow("DoubleClick") << QStringLiteral("DoubleClick") << false << true;
  QTest::newRow("missing") << QString() << false << false;
}

void TreeTest::openModesDecideWhatOpens() {
  QFETCH(QString, openMode);
  QFETCH(bool, selectOpens);
  QFETCH(bool, doubleClickOpens);
  CProgramFixture program(DataIni(openMode.toStdString()));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  LoadFixture(program);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_SOURCE));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->expandAll();
  CMarvik_mView* view = program.ActiveView();
  const auto opened = [&](int id) { return view->url().toString() == ArticleUrl(program, id); };

  const QModelIndex one = FindItem(tree, QStringLiteral("one"));
  QVERIFY(one.isValid());
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(tree, one));
  QCOMPARE(WaitFor([&] { return opened(7); }, 1500), selectOpens);
  if (selectOpens) {
    // The page has no title of its own: the tab keeps the article's title.
    QVERIFY(WaitFor([&] { return !view->page()->isLoading(); }));
    QCOMPARE(view->GetDocument()->GetTitle(), QStringLiteral("one"));
  }

  const QPoint at = Center(tree, FindItem(tree, QStringLiteral("two")));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
  QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
  QCOMPARE(WaitFor([&] { return opened(3); }, 1500), doubleClickOpens || selectOpens);

  // Shift means a new tab.
  if (selectOpens) {
    const int tabs = program.Frame().MdiClient()->subWindowList().size();
    const QModelIndex three = FindItem(tree, QStringLiteral("three"));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::ShiftModifier, Center(tree, three));
    QVERIFY(WaitFor([&] { return program.Frame().MdiClient()->subWindowList().size() == tabs + 1; }));
    QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == ArticleUrl(program, 6); }));
  }
}

void TreeTest::clickOnTheSelectedArticleOpensNothing_data() {
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("click") << Qt::KeyboardModifiers();
  QTest::newRow("Ctrl+click") << Qt::KeyboardModifiers(Qt::ControlModifier);
}

// In "Selected" mode only a change of selection opens: a click on the article already selected,
// with Ctrl or without, leaves the tab on the page it went to since, and the article selected.
void TreeTest::clickOnTheSelectedArticleOpensNothing() {
  QFETCH(Qt::KeyboardModifiers, modifiers);
  CProgramFixture program(DataIni("Selected"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  LoadFixture(program);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_SOURCE));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->expandAll();
  CMarvik_mView* view = program.ActiveView();
  const auto opened = [&](int id) { return view->url().toString() == ArticleUrl(program, id); };

  const QModelIndex one = FindItem(tree, QStringLiteral("one"));
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(tree, one));
  QVERIFY(WaitFor([&] { return opened(7); }));
  view->Navigate2(ArticleUrl(program, 3));
  QVERIFY(WaitFor([&] { return opened(3); }));

  QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, Center(tree, one));
  QVERIFY(!WaitFor([&] { return opened(7); }, 1500));
  QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList{one});
}

void TreeTest::keysOpenTheSelectedArticle() {
  CProgramFixture program(DataIni(""));  // the mouse opens nothing; keys still do
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_SOURCE));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->expandAll();
  tree->setCurrentIndex(FindItem(tree, QStringLiteral("one")));
  CMainFrame& frame = program.Frame();
  const int tabs = frame.MdiClient()->subWindowList().size();

  CMarvik_mView* view = program.ActiveView();
  QVERIFY(WaitFor([&] { return !view->page()->isLoading(); }));
  QSignalSpy loads(view, &QWebEngineView::loadStarted);
  QTest::keyClick(tree, Qt::Key_Shift);  // Shift alone opens nothing
  QVERIFY(view->url().toString() != ArticleUrl(program, 7));

  // Ctrl alone opens in the current tab; once it has, the Shift before it is seen to have opened
  // neither a tab nor a page of its own.
  QTest::keyClick(tree, Qt::Key_Control);
  QVERIFY(WaitFor([&] { return view->url().toString() == ArticleUrl(program, 7) && !view->page()->isLoading(); }));
  QCOMPARE(program.ActiveView(), view);
  QCOMPARE(frame.MdiClient()->subWindowList().size(), tabs);
  QCOMPARE(loads.count(), 1);

  QTest::keyClick(tree, Qt::Key_Down);  // an arrow opens the item selected before it moves
  QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("same"));
  QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);  // with Shift: in a new tab
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().size() == tabs + 1; }));
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == ArticleUrl(program, 2); }));
}

void TreeTest::viewCommandsCheckTheShownMode() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  CMainFrame& frame = program.Frame();
  const int commands[] = {res::ID_TREE_BY_DATE, res::ID_TREE_BY_SOURCE, res::ID_TREE_BY_DATE_SOURCE};
  for (int mode = 0; mode < 3; ++mode) {
    frame.RouteCommand(commands[mode]);
    frame.OnIdle();
    QCOMPARE(Tree(program).GetViewMode(), mode);
    for (int other = 0; other < 3; ++other) {
      for (QAction* action : frame.Commands().Actions(commands[other])) QCOMPARE(action->isChecked(), other == mode);
    }
  }
  // F9 hides and shows the bar with its check mark.
  frame.RouteCommand(res::ID_VIEW_TREEBAR);
  QVERIFY(frame.TreeBar()->isHidden());
  frame.RouteCommand(res::ID_VIEW_TREEBAR);
  QVERIFY(!frame.TreeBar()->isHidden());
  frame.OnIdle();
  QVERIFY(frame.Commands().Actions(res::ID_VIEW_TREEBAR).front()->isChecked());
  // Without a tab, the view's tree commands are disabled.
  frame.MdiClient()->closeAllSubWindows();
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().isEmpty(); }));
  frame.OnIdle();
  for (int id : commands) QVERIFY(!frame.Commands().Actions(id).front()->isEnabled());
}

// A view command returns before its tree is built: the UI thread goes on showing the old view
// until the worker's tree is ready, so that a store of a million articles never stalls it.
void TreeTest::viewCommandsBuildTheTreeOffTheUiThread() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_DATE));
  const QString byDate = QStringLiteral("2002/05/22(one,same,two,same0) 2002/06/01(three)");
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), byDate);
  CMainFrame& frame = program.Frame();
  frame.RouteCommand(res::ID_TREE_BY_SOURCE);
  QCOMPARE(Tree(program).GetViewMode(), static_cast<int>(CIndexTreeBar::VIEW_BY_SOURCE));
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), byDate);
  QVERIFY(Tree(program).IsLoading());
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), QStringLiteral("A(one,same,same0) B(two,three)"));
  // Commands in quick succession end on the last one's view.
  frame.RouteCommand(res::ID_TREE_BY_DATE_SOURCE);
  frame.RouteCommand(res::ID_TREE_BY_DATE);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QCOMPARE(Tree(program).GetViewMode(), static_cast<int>(CIndexTreeBar::VIEW_BY_DATE));
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), byDate);
}

MARVIK_TREE_TEST_MAIN(TreeTest)

#include "tree_test.moc"
