// Cancelling a date range load in the real program: Esc on the tree and the status bar's
// button, while the later months of the range hang on the demo index site.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/sitegenerator.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <optional>
#include <string>
#include <vector>

using marvik::site::CSiteGenerator;
using marvik::site::SiteMonth;
using marvik::site::SiteOptions;
using marvik::test::CProgramFixture;
using marvik::test::FocusTree;
using marvik::test::WaitFor;

namespace {

constexpr int kMonthsDone = 3;  // the range's months that answer; the others hang
const std::vector<std::string> kSiteArgs = {"--last-month", "2003-06", "--months", "12"};

std::string DataIni() {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nDateFormat=%Y/%m/%d\r\n";
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

int LeafCount(const QAbstractItemModel* model, const QModelIndex& node) {
  if (node.isValid() && !model->hasChildren(node)) return 1;
  int leaves = 0;
  for (int row = 0; row < model->rowCount(node); ++row) leaves += LeafCount(model, model->index(row, 0, node));
  return leaves;
}

QModelIndex FirstLeaf(const QAbstractItemModel* model, const QModelIndex& node) {
  if (node.isValid() && !model->hasChildren(node)) return node;
  for (int row = 0; row < model->rowCount(node); ++row) {
    const QModelIndex leaf = FirstLeaf(model, model->index(row, 0, node));
    if (leaf.isValid()) return leaf;
  }
  return {};
}

// The URL of the article a tree leaf stands for.
QString UrlOf(CProgramFixture& program, const QModelIndex& leaf) {
  const std::string title = leaf.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString();
  return QString::fromStdString(Tree(program).GetLoader()->GetUrl(title));
}

// Chooses the whole site's archive span in the next date range dialog and starts its load.
void ChooseWholeSpan(CProgramFixture& program) {
  program.Dismisser().SetPaused(true);
  QTimer::singleShot(100, &program.Dismisser(), [&program] {
    program.Dismisser().SetPaused(false);
    auto* dialog = qobject_cast<CDateRangeDlg*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    dialog->findChild<QDateTimeEdit*>(QString::number(res::IDC_RANGE_FROM))->setDate(QDate(2002, 7, 1));
    dialog->findChild<QDateTimeEdit*>(QString::number(res::IDC_RANGE_TO))->setDate(QDate(2003, 6, 30));
    dialog->findChild<QAbstractButton*>(QString::number(res::IDOK))->click();
  });
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
}

std::vector<SiteMonth> SiteMonths() {
  SiteOptions options;
  options.lastYear = 2003;
  options.lastMonth = 6;
  options.months = 12;
  return CSiteGenerator(options).ArchiveMonths();
}

}  // namespace

class RangeCancelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cancelKeepsTheMonthsDone_data();
  void cancelKeepsTheMonthsDone();
};

void RangeCancelTest::cancelKeepsTheMonthsDone_data() {
  QTest::addColumn<bool>("byKey");
  QTest::newRow("Esc on the tree") << true;
  QTest::newRow("click on the button") << false;
}

// The range's first months load, the others hang; the cancel ends the load at once, the tree
// shows the months done, and the status bar says how many. Esc then opens no article; with no
// range load running it is an ordinary key of the tree again (it opens the selected article).
void RangeCancelTest::cancelKeepsTheMonthsDone() {
  QFETCH(bool, byKey);
  CProgramFixture program(DataIni(), kSiteArgs);
  QVERIFY(program.Start());
  QTreeView* tree = Tree(program).GetTreeCtrl();
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && tree->model()->rowCount() > 0; }));
  CMainFrame& frame = program.Frame();
  QToolButton* cancel = frame.CancelRangeWidget();
  QCOMPARE(cancel->accessibleName(), QStringLiteral("読み込みの中止"));
  QVERIFY(!cancel->isVisible());

  const std::vector<SiteMonth> months = SiteMonths();
  QCOMPARE(static_cast<int>(months.size()), 12);
  for (size_t i = kMonthsDone; i < months.size(); ++i) {
    QVERIFY(program.Site().SetFault("/orvantis/" + CSiteGenerator::ArchiveFileName(months[i]), "stall:120000"));
  }
  // An article of the top page stays selected while the range loads.
  tree->expandAll();
  const QModelIndex topArticle = FirstLeaf(tree->model(), QModelIndex());
  QVERIFY(topArticle.isValid());
  tree->setCurrentIndex(topArticle);
  const QString topArticleUrl = UrlOf(program, topArticle);
  // A page still loads in the tab, so that Esc is the window's Stop key too.
  QVERIFY(program.Site().SetFault("/slow.html", "stall:120000"));
  CMarvik_mView* view = program.ActiveView();
  view->Navigate2(QString::fromStdString(program.Site().Url()) + QStringLiteral("slow.html"));
  QVERIFY(WaitFor([&] { return view->IsLoading(); }));

  ChooseWholeSpan(program);
  QProgressBar* progress = frame.ProgressWidget();
  QVERIFY(WaitFor([&] { return progress->isVisible() && progress->value() == kMonthsDone; }));
  QVERIFY(cancel->isVisible());
  if (byKey) {
    QVERIFY(FocusTree(program));
    QVERIFY(frame.Commands().Actions(res::ID_STOP).front()->isEnabled());  // Esc could stop the page
    QTest::keyClick(tree, Qt::Key_Escape);
  } else {
    QTest::mouseClick(cancel, Qt::LeftButton);
  }
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QVERIFY(WaitFor([&] { return !progress->isVisible() && !cancel->isVisible(); }));
  QCOMPARE(frame.StatusBarWidget()->currentMessage(), QStringLiteral("中止しました (3 / 12 か月)"));

  const CArchiveLoader::RangeLoadOutcome outcome = Tree(program).GetLoader()->LastRangeLoad();
  QCOMPARE(outcome.done, kMonthsDone);
  QVERIFY(outcome.cancelled);
  // The tree holds exactly the months done: the top page's month lies after the range.
  SiteOptions options;
  options.baseUrl = program.Site().Url();
  options.lastYear = 2003;
  options.lastMonth = 6;
  options.months = 12;
  const CSiteGenerator site(options);
  int monthsDoneArticles = 0;
  for (int i = 0; i < kMonthsDone; ++i) {
    monthsDoneArticles += static_cast<int>(site.ArchiveArticles(months[i].year, months[i].month).size());
  }
  QVERIFY(monthsDoneArticles > 0);
  QCOMPARE(LeafCount(tree->model(), QModelIndex()), monthsDoneArticles);
  QCOMPARE(Tree(program).GetLoader()->GetCount(), static_cast<int>(site.TopArticles().size()) + monthsDoneArticles);
  // Esc while the range loaded neither opened the selected article nor stopped the page.
  // Kept: the page stalls on purpose, so no later load or title of the tab can stand in.
  QTest::qWait(300);
  QVERIFY(view->url().toString() != topArticleUrl);
  QVERIFY(view->IsLoading());

  // No range load runs now: Esc in the tree stops the page, and once nothing loads it opens the
  // selected article, as any key does.
  QVERIFY(FocusTree(program));
  QTest::keyClick(tree, Qt::Key_Escape);
  QVERIFY(WaitFor([&] { return !view->IsLoading(); }));
  tree->expandAll();
  const QModelIndex monthArticle = FirstLeaf(tree->model(), QModelIndex());
  QVERIFY(monthArticle.isValid());
  tree->setCurrentIndex(monthArticle);
  const QString monthArticleUrl = UrlOf(program, monthArticle);
  QVERIFY(FocusTree(program));
  QVERIFY(!frame.Commands().Actions(res::ID_STOP).front()->isEnabled());  // Esc reaches the tree
  QTest::keyClick(tree, Qt::Key_Escape);
  QVERIFY(WaitFor([&] { return view->url().toString() == monthArticleUrl; }));
}

MARVIK_GUI_TEST_MAIN(RangeCancelTest)

#include "rangecancel_test.moc"
