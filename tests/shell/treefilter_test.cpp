// The tree's filter box and the tree's state in the real program: typing narrows the tree,
// Enter opens the first match, Esc gives the full tree back as the reader left it, a reload
// keeps the expanded groups and the selected article, and the order setting reaches the tree.
#include "marvik/index/archiveloader.h"
#include "marvik/index/indexstore.h"
#include "marvik/platform/codepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"
#include "tests/support/indexpage.h"
#include "tests/shell/treeviewchange.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::ChangeViewAndWait;
using marvik::test::WaitFor;

namespace {

using marvik::test::indexpage::Heading;
using marvik::test::indexpage::Source;

// An article whose title is given in UTF-8.
std::string Entry(const std::string& title, const std::string& url) {
  return marvik::test::indexpage::Entry(marvik::Utf8ToCp932(title), url);
}

// Two days, two sources; "rust" in two titles of the two sources, in both cases.
// `newer` more articles come first, under a later heading of their own.
std::string FixturePage(const std::string& site, int newer = 0) {
  const auto url = [&](int id) { return site + "articles/" + std::to_string(id) + ".html"; };
  std::string page;
  if (newer > 0) page += Heading("200207-011200") + Source("C");
  for (int i = 0; i < newer; ++i) page += Entry("later " + std::to_string(i), url(10 + i));
  return page + Heading("200205-221504") + Source("A") + Entry("rust released", url(2)) + Entry("go news", url(3)) +
         Source("B") + Entry("cooking", url(5)) + Heading("200206-010900") + Source("B") + Entry("tips for rust", url(4));
}

std::string DataIni(const std::string& extra = "") {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Source\r\nOpenMode=DoubleClick\r\nDateFormat=%Y/%m/%d\r\n" + extra;
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

void LoadFixture(CProgramFixture& program, int mode, int newer = 0) {
  const std::string path = program.DataDir() + "fixture.zel";
  marvik::test::WriteFileBytes(path, FixturePage(program.Site().Url(), newer));
  CIndexStore* store = program.Frame().GetIndexStore();
  store->Clear();
  store->Refresh(CIndexStore::kAnalyseOnly, path, "");
  QVERIFY(ChangeViewAndWait(Tree(program), mode));
}

// The tree as nested text as shown, "label (count)(child,child)", an expanded group marked "+".
QString Shape(QTreeView* tree, const QModelIndex& node = {}) {
  const QAbstractItemModel* model = tree->model();
  QStringList children;
  for (int row = 0; row < model->rowCount(node); ++row) children.append(Shape(tree, model->index(row, 0, node)));
  if (!node.isValid()) return children.join(QLatin1Char(' '));
  const bool expanded = model->hasChildren(node) && tree->isExpanded(node);
  const QString text = node.data().toString() + (expanded ? QStringLiteral("+") : QString());
  return children.isEmpty() ? text : text + QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
}

// A row by its label, without the count shown after a group's.
QModelIndex FindItem(QTreeView* tree, const QString& text) {
  const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), CIndexTreeModel::kLabelRole, text, 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
  return found.isEmpty() ? QModelIndex() : found.first();
}

// The articles of the tree (the rows without children), by label.
QStringList Articles(const QAbstractItemModel* model, const QModelIndex& node = {}) {
  QStringList articles;
  for (int row = 0; row < model->rowCount(node); ++row) {
    const QModelIndex child = model->index(row, 0, node);
    if (model->hasChildren(child)) {
      articles += Articles(model, child);
    } else {
      articles.append(child.data(CIndexTreeModel::kLabelRole).toString());
    }
  }
  return articles;
}

// A click on the check box's box, as a reader makes it.
void ClickCheckBox(QCheckBox* box) {
  QStyleOptionButton option;
  option.initFrom(box);
  const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

QString Selected(QTreeView* tree) {
  const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
  return selected.isEmpty() ? QString() : selected.first().data().toString();
}

}  // namespace

class TreeFilterTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void typingNarrowsEnterOpensEscRestores();
  void reloadKeepsExpansionAndSelection();
  void rebuildKeepsSourceGroupsOfTheirOwnDate();
  void newestFirstOrdersTheDates();
  void rebuildKeepsTheTopArticle();
  void unreadOnlyHoldsThroughReloadsAndViews();
};

void TreeFilterTest::typingNarrowsEnterOpensEscRestores() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  LoadFixture(program, CIndexTreeBar::VIEW_BY_SOURCE);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->expand(FindItem(tree, QStringLiteral("B")));
  tree->setCurrentIndex(FindItem(tree, QStringLiteral("cooking")));
  // Unfiltered, a group counts its unread articles.
  QCOMPARE(Shape(tree), QStringLiteral("A (2)(rust released,go news) B (2)+(cooking,tips for rust)"));

  // Each row says what it shows; an article's tooltip has its whole title, source and date.
  const QModelIndex released = FindItem(tree, QStringLiteral("rust released"));
  QCOMPARE(released.data(Qt::AccessibleTextRole).toString(), QStringLiteral("rust released"));
  QCOMPARE(released.data(Qt::ToolTipRole).toString(), QStringLiteral("rust released\nA\n2002/05/22 15:04"));

  // Ctrl+Shift+F from the page puts the focus in the box.
  QWidget* page = FocusPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QLineEdit* box = Tree(program).GetFilterBox();
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == box; }));
  QCOMPARE(box->accessibleName(), QStringLiteral("絞り込み"));

  QTest::keyClicks(box, QStringLiteral("RUST"));
  const QString narrowed = QStringLiteral("A (1)+(rust released) B (1)+(tips for rust)");
  QVERIFY2(WaitFor([&] { return Shape(tree) == narrowed; }), qPrintable(Shape(tree)));
  QCOMPARE(FindItem(tree, QStringLiteral("A")).data(Qt::AccessibleTextRole).toString(), QStringLiteral("A (1)"));
  // Full-width letters typed find the half-width title.
  box->selectAll();
  for (const QChar letter : QStringLiteral("ＴＩＰＳ")) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(letter), Qt::NoModifier);
  }
  QVERIFY2(WaitFor([&] { return Shape(tree) == QStringLiteral("B (1)+(tips for rust)"); }), qPrintable(Shape(tree)));
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("RUST"));
  QVERIFY2(WaitFor([&] { return Shape(tree) == narrowed; }), qPrintable(Shape(tree)));
  QTest::keyClicks(box, QStringLiteral(" tips"));
  QVERIFY2(WaitFor([&] { return Shape(tree) == QStringLiteral("B (1)+(tips for rust)"); }), qPrintable(Shape(tree)));

  // Enter opens the first match in the current tab.
  const int tabs = program.Frame().MdiClient()->subWindowList().size();
  QTest::keyClick(box, Qt::Key_Return);
  QVERIFY(WaitFor([&] { return program.Site().ReadLog().find("/articles/4.html") != std::string::npos; }));
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), tabs);
  // The opened article is read; a filtered group still counts its matches, not its unread ones.
  QVERIFY(WaitFor([&] { return FindItem(tree, QStringLiteral("tips for rust")).data(CIndexTreeModel::kReadRole).toBool(); }));
  QCOMPARE(Shape(tree), QStringLiteral("B (1)+(tips for rust)"));

  // Esc, from the box: the full tree again, with B expanded and cooking selected as before.
  QTest::keyClick(FocusPage(program), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == box; }));
  QTest::keyClick(box, Qt::Key_Escape);
  QVERIFY(box->text().isEmpty());
  const QString full = QStringLiteral("A (2)(rust released,go news) B (1)+(cooking,tips for rust)");
  QVERIFY2(WaitFor([&] { return Shape(tree) == full; }), qPrintable(Shape(tree)));
  QCOMPARE(Selected(tree), QStringLiteral("cooking"));
}

// A reload of the demo site rebuilds the tree: the expanded groups, the selected article and the
// scroll position are still so afterwards.
void TreeFilterTest::reloadKeepsExpansionAndSelection() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  QVERIFY(tree->model()->rowCount() > 2);
  const QModelIndex second = tree->model()->index(1, 0);
  const QModelIndex third = tree->model()->index(2, 0);
  tree->expand(second);
  tree->expand(third);
  tree->setCurrentIndex(tree->model()->index(0, 0, third));
  tree->setFixedHeight(tree->sizeHintForRow(0) * 4);  // a short tree, so that it scrolls
  tree->doItemsLayout();
  tree->scrollTo(tree->model()->index(0, 0, third), QAbstractItemView::PositionAtTop);
  const int scrolled = tree->verticalScrollBar()->value();
  QVERIFY(scrolled > 0);
  const QString shape = Shape(tree);
  const QString selected = Selected(tree);
  QVERIFY(!selected.isEmpty());

  QSignalSpy rebuilt(&Tree(program), &CIndexTreeBar::treeRebuilt);
  program.Frame().RouteCommand(res::ID_TREE_RELOAD);
  QVERIFY(WaitFor([&] { return rebuilt.count() > 0 && !Tree(program).IsLoading(); }));
  QCOMPARE(Shape(tree), shape);
  QCOMPARE(Selected(tree), selected);
  QCOMPARE(tree->verticalScrollBar()->value(), scrolled);

  // The selected article is found in another view too, under its date.
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_DATE));
  QCOMPARE(Selected(tree), selected);
}

// By date and source the same source is a group under each of its dates: a rebuild expands
// again the one that was expanded and not its namesake under another date, and selects the
// same article again.
void TreeFilterTest::rebuildKeepsSourceGroupsOfTheirOwnDate() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program, CIndexTreeBar::VIEW_BY_DATE_SOURCE);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  const QModelIndex may = tree->model()->index(0, 0);
  const QModelIndex june = tree->model()->index(1, 0);
  tree->expand(may);
  tree->expand(tree->model()->index(1, 0, may));  // B of 2002/05/22
  tree->expand(june);
  tree->setCurrentIndex(tree->model()->index(0, 0, tree->model()->index(1, 0, may)));
  const QString shape = QStringLiteral(
      "2002/05/22 (3)+(A (2)(rust released,go news),B (1)+(cooking)) 2002/06/01 (1)+(B (1)(tips for rust))");
  QCOMPARE(Shape(tree), shape);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_DATE_SOURCE));
  QCOMPARE(Shape(tree), shape);
  QCOMPARE(Selected(tree), QStringLiteral("cooking"));
}

void TreeFilterTest::newestFirstOrdersTheDates() {
  CProgramFixture program(DataIni("[Reading]\r\nNewestFirst=1\r\n"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program, CIndexTreeBar::VIEW_BY_DATE);
  QCOMPARE(Shape(Tree(program).GetTreeCtrl()),
           QStringLiteral("2002/06/01 (1)(tips for rust) 2002/05/22 (3)(rust released,go news,cooking)"));
}

// Articles added above the one at the top of a short tree: after the rebuild the same article
// is still the top row, though the rows before it changed.
void TreeFilterTest::rebuildKeepsTheTopArticle() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  LoadFixture(program, CIndexTreeBar::VIEW_BY_DATE);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->expandAll();
  tree->setFixedHeight(tree->sizeHintForRow(0) * 3);  // a short tree, so that it scrolls
  tree->doItemsLayout();
  const QModelIndex tips = FindItem(tree, QStringLiteral("tips for rust"));
  tree->scrollTo(tips.parent(), QAbstractItemView::PositionAtTop);
  QCOMPARE(tree->indexAt(QPoint(1, 1)).data(CIndexTreeModel::kLabelRole).toString(), QStringLiteral("2002/06/01"));
  LoadFixture(program, CIndexTreeBar::VIEW_BY_DATE, 3);
  tree->doItemsLayout();
  QCOMPARE(tree->indexAt(QPoint(1, 1)).data(CIndexTreeModel::kLabelRole).toString(), QStringLiteral("2002/06/01"));
  QCOMPARE(tree->model()->rowCount(), 3);
}

// 未読のみ leaves the read articles out, through a reload and a view change, and together with a
// typed filter; an article read while it is shown stays until the next rebuild.
void TreeFilterTest::unreadOnlyHoldsThroughReloadsAndViews() {
  CProgramFixture program(DataIni());
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  const QStringList demo = Articles(tree->model());
  QVERIFY(demo.size() > 2);
  const QModelIndex first = FindItem(tree, demo.first());
  const std::string firstUrl =
      Tree(program).GetLoader()->GetUrl(first.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString());
  QVERIFY(Tree(program).MarkArticle(firstUrl, true));

  QCheckBox* unreadOnly = Tree(program).GetUnreadOnlyBox();
  QCOMPARE(unreadOnly->accessibleName(), QStringLiteral("未読のみ"));
  QVERIFY(!unreadOnly->isChecked());
  ClickCheckBox(unreadOnly);
  QVERIFY(unreadOnly->isChecked());
  // The groups may come in another order once an article is left out: the articles, sorted.
  QStringList unread = demo.mid(1);
  unread.sort();
  const auto shown = [&] {
    QStringList articles = Articles(tree->model());
    articles.sort();
    return articles;
  };
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && shown() == unread; }));

  QSignalSpy rebuilt(&Tree(program), &CIndexTreeBar::treeRebuilt);
  program.Frame().RouteCommand(res::ID_TREE_RELOAD);
  QVERIFY(WaitFor([&] { return rebuilt.count() > 0 && !Tree(program).IsLoading(); }));
  QCOMPARE(shown(), unread);
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_DATE));
  QCOMPARE(shown(), unread);

  // On the fixture: one article of A read, another read while shown.
  LoadFixture(program, CIndexTreeBar::VIEW_BY_SOURCE);
  QVERIFY(Tree(program).MarkArticle(program.Site().Url() + "articles/2.html", true));
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_SOURCE));
  QCOMPARE(Shape(tree), QStringLiteral("A (1)(go news) B (2)(cooking,tips for rust)"));
  QVERIFY(Tree(program).MarkArticle(program.Site().Url() + "articles/3.html", true));
  QCOMPARE(Shape(tree), QStringLiteral("A(go news) B (2)(cooking,tips for rust)"));
  QVERIFY(ChangeViewAndWait(Tree(program), CIndexTreeBar::VIEW_BY_SOURCE));
  QCOMPARE(Shape(tree), QStringLiteral("B (2)(cooking,tips for rust)"));

  // With a typed filter: the unread matches, counted.
  QTest::keyClicks(Tree(program).GetFilterBox(), QStringLiteral("rust"));
  QVERIFY2(WaitFor([&] { return Shape(tree) == QStringLiteral("B (1)+(tips for rust)"); }), qPrintable(Shape(tree)));
  QTest::keyClick(Tree(program).GetFilterBox(), Qt::Key_Escape);

  ClickCheckBox(unreadOnly);
  QVERIFY(!unreadOnly->isChecked());
  const QString full = QStringLiteral("A(rust released,go news) B (2)(cooking,tips for rust)");
  QVERIFY2(WaitFor([&] { return !Tree(program).IsLoading() && Shape(tree) == full; }), qPrintable(Shape(tree)));
}

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  ::setenv("TZ", "JST-9", 1);
  PrepareBrowserEngine();
  QApplication app(argc, argv);
  marvik::test::CScopedDataDir profileHome;
  BrowserProfile();
  TreeFilterTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "treefilter_test.moc"
