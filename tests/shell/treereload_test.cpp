// The index tree in the real program without its site and across starts: a reload that falls
// back on the last good copy, closing while a load runs, the bar's width kept for the next start.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"
#include "tests/shell/treetestsupport.h"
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
using marvik::test::WaitFor;
using namespace marvik::test::tree;

class TreeReloadTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void reloadWithoutTheSiteShowsTheLastGoodCopy_data();
  void reloadWithoutTheSiteShowsTheLastGoodCopy();
  void closingMidLoadEndsQuickly();
  void widthSurvivesARestart();
};

void TreeReloadTest::reloadWithoutTheSiteShowsTheLastGoodCopy_data() {
  QTest::addColumn<bool>("stopSite");
  QTest::addColumn<bool>("message");
  QTest::newRow("site stopped") << true << true;
  QTest::newRow("500 answer") << false << false;  // an error page is a page: no download message
}

// A reload that cannot have the top page shows the articles of its last good local copy, and
// the status bar says that they are the saved copy of that date.
void TreeReloadTest::reloadWithoutTheSiteShowsTheLastGoodCopy() {
  QFETCH(bool, stopSite);
  QFETCH(bool, message);
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  const QString shape = Shape(tree);
  const int leaves = LeafCount(tree);
  QVERIFY(leaves > 0);
  const std::string copy = program.DataDir() + "_orvantis_.zel";
  const auto written = std::chrono::time_point_cast<std::chrono::seconds>(
      std::chrono::file_clock::to_sys(std::filesystem::last_write_time(copy)));
  const QString date = QDateTime::fromSecsSinceEpoch(written.time_since_epoch().count()).toString(QStringLiteral("yyyy/MM/dd HH:mm"));
  if (stopSite) {
    program.Site().Stop();
  } else {
    QVERIFY(program.Site().SetFault("/orvantis/", "status:500"));
  }
  const int messagesBefore = program.Dismisser().Texts().size();
  program.Frame().RouteCommand(res::ID_TREE_RELOAD);
  const QString said = QStringLiteral("保存済みのコピー (%1) を表示しています").arg(date);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && program.Frame().StatusBarWidget()->currentMessage() == said; }));
  QCOMPARE(LeafCount(tree), leaves);
  QCOMPARE(Shape(tree), shape);
  const QStringList messages = program.Dismisser().Texts().mid(messagesBefore);
  QCOMPARE(messages.count(QStringLiteral("トップページのダウンロードに失敗しました。")), message ? 1 : 0);
  // The site back with its page: a plain load again.
  if (stopSite) return;
  program.Site().ClearFaults();
  program.Frame().RouteCommand(res::ID_TREE_RELOAD);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && program.Frame().StatusBarWidget()->currentMessage() == QStringLiteral("Done"); }));
  QCOMPARE(LeafCount(tree), leaves);
}

void TreeReloadTest::closingMidLoadEndsQuickly() {
  CProgramFixture program(DataIni(""), {"--fault", "/orvantis/=stall:20000"});
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return Tree(program).IsLoading(); }));
  // The top page's request has reached the site, which holds it.
  QVERIFY(WaitFor([&] { return program.Site().RequestCount("/orvantis/") >= 1; }));
  QElapsedTimer timer;
  timer.start();
  program.Frame().close();
  QVERIFY(timer.elapsed() < 5000);
  QVERIFY(WaitFor([&] { return program.App().MainFrame() == nullptr; }));
}

void TreeReloadTest::widthSurvivesARestart() {
  std::string dataDir;
  int width = 0;
  {
    CProgramFixture program(DataIni(""));
    QVERIFY(program.Start());
    QVERIFY(WaitForLoad(program));
    CMainFrame& frame = program.Frame();
    const int before = frame.TreeBar()->widget()->width();
    frame.resizeDocks({frame.TreeBar()}, {230}, Qt::Horizontal);
    QVERIFY(WaitFor([&] { return frame.TreeBar()->widget()->width() != before; }));
    width = frame.TreeBar()->widget()->width();
    frame.close();
    QVERIFY(WaitFor([&] { return program.App().MainFrame() == nullptr; }));
    CAppSettings settings(program.DataDir() + "data.ini");
    const CRect rect = settings.GetTreeRect();
    QCOMPARE(rect.right, width);
    QCOMPARE(rect.left, 0);
    QCOMPARE(rect.top, 0);
    QVERIFY(rect.bottom > 0);
    // The next start reads the stored width.
    QVERIFY(program.Start());
    QVERIFY(WaitFor([&] { return qAbs(program.Frame().TreeBar()->widget()->width() - width) <= 8; }));
  }
}

MARVIK_TREE_TEST_MAIN(TreeReloadTest)

#include "treereload_test.moc"
