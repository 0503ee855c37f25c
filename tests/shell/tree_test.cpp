// The index tree docked in the real program: loads from the demo index site, its three views,
// opening articles, date ranges, reloads and closing while a load runs.
#include "marvik/index/archiveloader.h"
#include "marvik/index/article.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/application.h"
#include "marvik/shell/browserprofile.h"
#include "marvik/shell/browserview.h"
#include "marvik/shell/childframe.h"
#include "marvik/shell/commandactions.h"
#include "marvik/shell/document.h"
#include "marvik/shell/mainframe.h"
#include "marvik/tree/daterangedlg.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"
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

namespace {

const std::string kFw = "\x81\x40";

std::string Heading(const std::string& key) { return "<a name=1><h1>" + key + "</h1>\n"; }
std::string Source(const std::string& name) { return "<a href=\"http://s/\" class=\"s\">" + name + "</a><br>\n"; }
std::string Entry(const std::string& title, const std::string& url) {
  return kFw + title + "<br>\n<a href=\"" + url + "\">" + url + "</a><br><br>\n";
}

// A small page: two headings on one day, two sources, a repeated title, an empty title. The
// articles are pages of the demo site ({SITE} is its root); article 7's page has no <title>.
std::string FixturePage(const std::string& site) {
  const auto url = [&](int id) { return site + "articles/" + std::to_string(id) + ".html"; };
  return Heading("200205-221504") + Source("A") + Entry("one", url(7)) + Entry("same", url(2)) + Source("B") +
         Entry("two", url(3)) + Heading("200205-221700") + Source("A") + Entry("same", url(4)) +
         Heading("200206-010900") + Source("B") + kFw + "<br>\n" + "<a href=\"" + url(5) + "\">" + url(5) +
         "</a><br><br>\n" + Entry("three", url(6));
}

QString ArticleUrl(CProgramFixture& program, int id) {
  return QString::fromStdString(program.Site().Url()) + QStringLiteral("articles/%1.html").arg(id);
}

// The tree as nested text: "label(child,child)", each group by its label without its count.
QString Shape(const QAbstractItemModel* model, const QModelIndex& node) {
  QStringList children;
  for (int row = 0; row < model->rowCount(node); ++row) children.append(Shape(model, model->index(row, 0, node)));
  const QString text = node.isValid() ? node.data(CIndexTreeModel::kLabelRole).toString() : QString();
  if (!node.isValid()) return children.join(QLatin1Char(' '));
  return children.isEmpty() ? text : text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

QString Shape(QTreeView* tree) { return Shape(tree->model(), QModelIndex()); }

QModelIndex FindItem(QTreeView* tree, const QString& text) {
  const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), CIndexTreeModel::kLabelRole, text, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.first();
}

int LeafCount(const QAbstractItemModel* model, const QModelIndex& node) {
  if (node.isValid() && !model->hasChildren(node)) return 1;
  int leaves = 0;
  for (int row = 0; row < model->rowCount(node); ++row) leaves += LeafCount(model, model->index(row, 0, node));
  return leaves;
}

// Leaves are the rows without an expand button (groups always have one).
int LeafCount(QTreeView* tree) { return LeafCount(tree->model(), QModelIndex()); }

QPoint Center(QTreeView* tree, const QModelIndex& index) { return tree->visualRect(index).center(); }

std::string DataIni(const std::string& openMode, const std::string& extra = "") {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nDateFormat=%Y/%m/%d\r\n" +
         (openMode.empty() ? std::string() : "OpenMode=" + openMode + "\r\n") + extra;
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

// The lines of the site's request log that fetch an index page: what a tree load asks for (the
// browser's own requests and the notices check come and go at their own pace).
std::string IndexPageRequests(const std::string& log) {
  std::string kept;
  size_t begin = 0;
  while (begin < log.size()) {
    const size_t end = std::min(log.find('\n', begin), log.size());
    const std::string_view line(log.data() + begin, end - begin);
    if (line.find("/orvantis/") != std::string_view::npos) kept.append(line).push_back('\n');
    begin = end + 1;
  }
  return kept;
}

// Loads the fixture page into the store as the program's own store holds it.
void LoadFixture(CProgramFixture& program) {
  const std::string path = program.DataDir() + "fixture.zel";
  marvik::test::WriteFileBytes(path, FixturePage(program.Site().Url()));
  CIndexStore* store = program.Frame().GetIndexStore();
  store->Clear();
  store->Refresh(CIndexStore::kAnalyseOnly, path, "");
}

QDateTimeEdit* Picker(QDialog& dialog, int id) { return dialog.findChild<QDateTimeEdit*>(QString::number(id)); }
QAbstractButton* Button(QDialog& dialog, int id) { return dialog.findChild<QAbstractButton*>(QString::number(id)); }

// Hands the next date range dialog to `answer`, which must close it; the dismisser leaves the
// dialog alone until then. If no such dialog opened, the dismisser accepts whatever did.
void OnDateRangeDialog(CProgramFixture& program, std::function<void(CDateRangeDlg&)> answer) {
  program.Dismisser().SetPaused(true);
  QTimer::singleShot(100, &program.Dismisser(), [&program, answer = std::move(answer)] {
    program.Dismisser().SetPaused(false);
    if (auto* dialog = qobject_cast<CDateRangeDlg*>(QApplication::activeModalWidget())) answer(*dialog);
  });
}

// Fills the next date range dialog with the given dates and presses OK.
void AnswerDateRange(CProgramFixture& program, const QDate& from, const QDate& to) {
  OnDateRangeDialog(program, [from, to](CDateRangeDlg& dialog) {
    Picker(dialog, res::IDC_RANGE_FROM)->setDate(from);
    Picker(dialog, res::IDC_RANGE_TO)->setDate(to);
    Button(dialog, res::IDOK)->click();
  });
}

// Chooses a date range through the command and the dialog, and waits for its load.
bool ChooseRange(CProgramFixture& program, const QDate& from, const QDate& to) {
  AnswerDateRange(program, from, to);
  program.Frame().RouteCommand(res::ID_TREE_DATE_RANGE);
  return WaitFor([&] { return !Tree(program).IsLoading(); });
}

// What a date range dialog showed when it opened.
struct ShownRange {
  bool seen = false;
  QDateTime from, to;
  bool addChecked = false, addEnabled = false, openNewChecked = false;
};

// Records what the next date range dialog shows, then closes it with `button`.
void ReadDateRange(CProgramFixture& program, ShownRange& shown, int button) {
  OnDateRangeDialog(program, [&shown, button](CDateRangeDlg& dialog) {
    shown.seen = true;
    shown.from = Picker(dialog, res::IDC_RANGE_FROM)->dateTime();
    shown.to = Picker(dialog, res::IDC_RANGE_TO)->dateTime();
    shown.addChecked = Button(dialog, res::IDC_RANGE_ADD)->isChecked();
    shown.addEnabled = Button(dialog, res::IDC_RANGE_ADD)->isEnabled();
    shown.openNewChecked = Button(dialog, res::IDC_RANGE_OPEN_NEW)->isChecked();
    Button(dialog, button)->click();
  });
}

std::pair<marvik::CTime, marvik::CTime> Range(CProgramFixture& program) {
  marvik::CTime from = 0, to = 0;
  Tree(program).GetLoader()->GetRange(from, to);
  return {from, to};
}

QDate LocalDate(marvik::CTime time) { return QDateTime::fromSecsSinceEpoch(time).date(); }

}  // namespace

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
  void dateRangeLoadsItsArchiveMonths();
  void dateRangeFirstShowsToday_data();
  void dateRangeFirstShowsToday();
  void dateRangeReopensWithTheConfirmedRange();
  void dateRangeDismissedChangesNothing_data();
  void dateRangeDismissedChangesNothing();
  void dateRangeReversedIsAcceptedAsGiven();
  void reloadDuringARangeLoadWaitsItsTurn();
  void reloadWithoutTheSiteShowsTheLastGoodCopy_data();
  void reloadWithoutTheSiteShowsTheLastGoodCopy();
  void closingMidLoadEndsQuickly();
  void widthSurvivesARestart();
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

  QTest::keyClick(tree, Qt::Key_Shift);  // Shift alone opens nothing
  QTest::qWait(300);
  QVERIFY(program.ActiveView()->url().toString() != ArticleUrl(program, 7));

  QTest::keyClick(tree, Qt::Key_Control);  // Ctrl alone opens in the current tab
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == ArticleUrl(program, 7); }));
  QCOMPARE(frame.MdiClient()->subWindowList().size(), tabs);

  QTest::keyClick(tree, Qt::Key_Down);  // an arrow opens the item selected before it moves
  QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("same"));
  QTest::keyClick(tree, Qt::Key_Down, Qt::ShiftModifier);  // with Shift: in a new tab
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().size() == tabs + 1; }));
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == ArticleUrl(program, 2); }));
}

void TreeTest::dateRangeLoadsItsArchiveMonths() {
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
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QTest::qWait(100);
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

void TreeTest::dateRangeFirstShowsToday_data() {
  QTest::addColumn<bool>("afterReload");
  QTest::newRow("after start") << false;
  QTest::newRow("after a range and a reload") << true;  // the reload forgets the range
}

void TreeTest::dateRangeFirstShowsToday() {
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
void TreeTest::dateRangeReopensWithTheConfirmedRange() {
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

void TreeTest::dateRangeDismissedChangesNothing_data() {
  QTest::addColumn<bool>("withRange");
  QTest::addColumn<int>("how");  // 0 the Cancel button, 1 Esc, 2 the close box
  QTest::newRow("Cancel, no range yet") << false << 0;
  QTest::newRow("Cancel after a range") << true << 0;
  QTest::newRow("Esc after a range") << true << 1;
  QTest::newRow("close box after a range") << true << 2;
}

void TreeTest::dateRangeDismissedChangesNothing() {
  QFETCH(bool, withRange);
  QFETCH(int, how);
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  if (withRange) {
    QVERIFY(ChooseRange(program, QDate(2026, 6, 1), QDate(2026, 7, 31)));
    QVERIFY(Range(program).first != 0);
  }
  QTest::qWait(100);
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
  QTest::qWait(300);
  QCOMPARE(Range(program), range);
  QCOMPARE(program.Frame().GetIndexStore()->GetCount(), count);
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()), shape);
  QCOMPARE(IndexPageRequests(program.Site().ReadLog()), log);
}

// No check that the first date comes first: the loader keeps the reversed range, loads no month
// and hands out only articles without a time; every article of the demo site has one.
void TreeTest::dateRangeReversedIsAcceptedAsGiven() {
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

void TreeTest::reloadDuringARangeLoadWaitsItsTurn() {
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

void TreeTest::reloadWithoutTheSiteShowsTheLastGoodCopy_data() {
  QTest::addColumn<bool>("stopSite");
  QTest::addColumn<bool>("message");
  QTest::newRow("site stopped") << true << true;
  QTest::newRow("500 answer") << false << false;  // an error page is a page: no download message
}

// A reload that cannot have the top page shows the articles of its last good local copy, and
// the status bar says that they are the saved copy of that date.
void TreeTest::reloadWithoutTheSiteShowsTheLastGoodCopy() {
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

void TreeTest::closingMidLoadEndsQuickly() {
  CProgramFixture program(DataIni(""), {"--fault", "/orvantis/=stall:20000"});
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return Tree(program).IsLoading(); }));
  QTest::qWait(200);
  QElapsedTimer timer;
  timer.start();
  program.Frame().close();
  QVERIFY(timer.elapsed() < 5000);
  QVERIFY(WaitFor([&] { return program.App().MainFrame() == nullptr; }));
}

void TreeTest::widthSurvivesARestart() {
  std::string dataDir;
  int width = 0;
  {
    CProgramFixture program(DataIni(""));
    QVERIFY(program.Start());
    QVERIFY(WaitForLoad(program));
    CMainFrame& frame = program.Frame();
    frame.resizeDocks({frame.TreeBar()}, {230}, Qt::Horizontal);
    QTest::qWait(100);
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
    QTest::qWait(200);
    QVERIFY(qAbs(program.Frame().TreeBar()->widget()->width() - width) <= 8);
  }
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

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::setenv("TZ", "JST-9", 1);
  PrepareBrowserEngine();
  QApplication app(argc, argv);
  marvik::test::CScopedDataDir profileHome;
  BrowserProfile();
  TreeTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tree_test.moc"
