// The index tree's date ranges in the real program: the dialog, what it shows and keeps, the
// archive months a range loads and a reload asked for while they load.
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

class TreeRangeTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void dateRangeLoadsItsArchiveMonths();
  void dateRangeFirstShowsToday_data();
  void dateRangeFirstShowsToday();
  void dateRangeReopensWithTheConfirmedRange();
  void dateRangeDismissedChangesNothing_data();
  void dateRangeDismissedChangesNothing();
  void dateRangeReversedIsAcceptedAsGiven();
  void reloadDuringARangeLoadWaitsItsTurn();
};

void TreeRangeTest::dateRangeLoadsItsArchiveMonths() {
  // A slow site, so that the months take long enough to watch their count.
  CProgramFixture program(DataIni(""), {"--last-month", "2003-06", "--months", "12", "--delay-ms", "150"});
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  AnswerDateRange(program, QDate(2002, 11, 15), QDate(2003, 2, 3));
  // The status bar counts the months while they load.
  QProgressBar* progress = program.Frame().ProgressWidget();
  int shownMaximum = 0;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
    if (progress->isVisible()) shownMaximum = progress->maximum();
  });
  watch.start(5);
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && !progress->isVisible(); }));
  watch.stop();
  QCOMPARE(shownMaximum, 4);
  QVERIFY(!progress->isVisible());

  const std::string log = program.Site().ReadLog();
  std::vector<std::string> archives;
  for (const char* page : {"sa0211", "sa0212", "sa0301", "sa0302", "sa0210", "sa0303"}) {
    if (log.find(std::string("/orvantis/") + page + ".html") != std::string::npos) archives.push_back(page);
  }
  QVERIFY2(archives == (std::vector<std::string>{"sa0211", "sa0212", "sa0301", "sa0302"}), log.c_str());

  // Only articles inside the range stay in the tree (the top page's month lies after it).
  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  options.lastYear = 2003;
  options.lastMonth = 6;
  options.months = 12;
  const marvik::site::CSiteGenerator site(options);
  CArchiveLoader* loader = Tree(program).GetLoader();
  int inRange = 0;
  for (int i = 0; i < loader->GetCount(); ++i) inRange += loader->GetArticle(i).has_value() ? 1 : 0;
  QVERIFY(inRange > 0);
  QCOMPARE(LeafCount(Tree(program).GetTreeCtrl()), inRange);
  marvik::CTime from = 0, to = 0;
  loader->GetRange(from, to);
  for (int i = 0; i < loader->GetCount(); ++i) {
    if (const std::optional<CArticle> article = loader->GetArticle(i)) {
      QVERIFY(article->GetTime() == 0 || (article->GetTime() > from && article->GetTime() < to));
    }
  }
  QCOMPARE(program.Frame().StatusBarWidget()->currentMessage(), QString());
}

void TreeRangeTest::dateRangeFirstShowsToday_data() {
  QTest::addColumn<bool>("afterReload");
  QTest::newRow("after start") << false;
  QTest::newRow("after a range and a reload") << true;  // the reload forgets the range
}

void TreeRangeTest::dateRangeFirstShowsToday() {
  QFETCH(bool, afterReload);
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  if (afterReload) {
    QVERIFY(ChooseRange(program, QDate(2026, 6, 1), QDate(2026, 7, 31)));
    program.Frame().RouteCommand(res::ID_TREE_RELOAD);
    QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  }
  ShownRange shown;
  ReadDateRange(program, shown, 2);
  const QDate before = QDate::currentDate();
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  const QDate after = QDate::currentDate();
  QVERIFY(shown.seen);
  for (const QDateTime& shownDate : {shown.from, shown.to}) {
    QVERIFY2(shownDate.date() >= before && shownDate.date() <= after, qPrintable(shownDate.toString()));
  }
  QVERIFY(shown.openNewChecked);
  QVERIFY(!shown.addChecked);
  QVERIFY(!shown.addEnabled);
}

// The pickers show dates, but the loader gets full timestamps: the dates chosen at the time of
// day the dialog first opened with, and the next dialog starts from exactly those.
void TreeRangeTest::dateRangeReopensWithTheConfirmedRange() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QDate from(2026, 3, 10);
  const QDate to(2026, 4, 20);
  AnswerDateRange(program, from, to);
  const QDateTime opened = QDateTime::currentDateTime();
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  const QDateTime closed = QDateTime::currentDateTime();
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  const auto [rangeFrom, rangeTo] = Range(program);
  QCOMPARE(LocalDate(rangeFrom), from);
  QCOMPARE(LocalDate(rangeTo), to);
  for (const auto& [time, date] : {std::pair(rangeFrom, from), std::pair(rangeTo, to)}) {
    // The time of day of a moment while the dialog was open (whole seconds).
    const qint64 late = QDateTime(date, opened.time()).secsTo(QDateTime::fromSecsSinceEpoch(time));
    QVERIFY2(late >= -1 && late <= opened.secsTo(closed) + 1, qPrintable(QString::number(late)));
  }

  ShownRange shown;
  ReadDateRange(program, shown, 1);  // OK without a change
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  QVERIFY(shown.seen);
  QCOMPARE(shown.from.date(), from);
  QCOMPARE(shown.to.date(), to);
  QCOMPARE(shown.from.toSecsSinceEpoch(), rangeFrom);
  QCOMPARE(shown.to.toSecsSinceEpoch(), rangeTo);
  QVERIFY(shown.openNewChecked);
  QVERIFY(!shown.addEnabled);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QCOMPARE(Range(program), std::pair(rangeFrom, rangeTo));
}

void TreeRangeTest::dateRangeDismissedChangesNothing_data() {
  QTest::addColumn<bool>("withRange");
  QTest::addColumn<int>("how");  // 0 the Cancel button, 1 Esc, 2 the close box
  QTest::newRow("Cancel, no range yet") << false << 0;
  QTest::newRow("Cancel after a range") << true << 0;
  QTest::newRow("Esc after a range") << true << 1;
  QTest::newRow("close box after a range") << true << 2;
}

void TreeRangeTest::dateRangeDismissedChangesNothing() {
  QFETCH(bool, withRange);
  QFETCH(int, how);
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  if (withRange) {
    QVERIFY(ChooseRange(program, QDate(2026, 6, 1), QDate(2026, 7, 31)));
    QVERIFY(Range(program).first != 0);
  }
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  const auto range = Range(program);
  const int count = program.Frame().GetIndexStore()->GetCount();
  const QString shape = Shape(Tree(program).GetTreeCtrl());
  const std::string log = IndexPageRequests(program.Site().ReadLog());

  bool seen = false;
  OnDateRangeDialog(program, [&seen, how](CDateRangeDlg& dialog) {
    seen = true;
    Picker(dialog, res::IDC_RANGE_FROM)->setDate(QDate(2025, 1, 1));  // changed, then thrown away
    Picker(dialog, res::IDC_RANGE_TO)->setDate(QDate(2025, 12, 31));
    switch (how) {
      case 0: Button(dialog, res::IDCANCEL)->click(); break;
      case 1: QTest::keyClick(&dialog, Qt::Key_Escape); break;
      default: dialog.close(); break;
    }
  });
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  QVERIFY(seen);
  QVERIFY(!Tree(program).IsLoading());  // a load would be queued by now
  QVERIFY(marvik::test::WaitForPostedWork());  // nor later, once what the dialog's end posted has run
  QVERIFY(!Tree(program).IsLoading());
  QCOMPARE(Range(program), range);
  QCOMPARE(program.Frame().GetIndexStore()->GetCount(), count);
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), shape);
  QCOMPARE(IndexPageRequests(program.Site().ReadLog()), log);
}

// No check that the first date comes first: the loader keeps the reversed range, loads no month
// and hands out only articles without a time; every article of the demo site has one.
void TreeRangeTest::dateRangeReversedIsAcceptedAsGiven() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const int count = program.Frame().GetIndexStore()->GetCount();
  const QDate from(2026, 5, 10);
  const QDate to(2026, 3, 1);
  AnswerDateRange(program, from, to);
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  const auto [rangeFrom, rangeTo] = Range(program);
  QVERIFY(rangeFrom > rangeTo);
  QCOMPARE(LocalDate(rangeFrom), from);
  QCOMPARE(LocalDate(rangeTo), to);
  QCOMPARE(program.Frame().GetIndexStore()->GetCount(), count);
  const std::string log = program.Site().ReadLog();
  QVERIFY2(log.find("/orvantis/sa") == std::string::npos, log.c_str());
  QCOMPARE(Tree(program).GetTreeCtrl()->model()->rowCount(), 0);
}

void TreeRangeTest::reloadDuringARangeLoadWaitsItsTurn() {
  CProgramFixture program(DataIni(""), {"--last-month", "2003-06", "--months", "12", "--delay-ms", "150"});
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  AnswerDateRange(program, QDate(2002, 7, 1), QDate(2003, 6, 30));
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  QVERIFY(WaitFor([&] { return Tree(program).IsLoading(); }));
  program.Frame().RouteCommand(res::ID_TREE_RELOAD);  // asked for while the range loads
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }, 30000));
  // The reload ran last: no range, the top page's articles only.
  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  options.lastYear = 2003;
  options.lastMonth = 6;
  options.months = 12;
  const marvik::site::CSiteGenerator site(options);
  QCOMPARE(program.Frame().GetIndexStore()->GetCount(), static_cast<int>(site.TopArticles().size()));
  QVERIFY(WaitFor([&] { return LeafCount(Tree(program).GetTreeCtrl()) == static_cast<int>(site.TopArticles().size()); }));
}

MARVIK_TREE_TEST_MAIN(TreeRangeTest)

#include "treerange_test.moc"
