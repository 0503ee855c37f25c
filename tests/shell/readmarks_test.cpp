// Read marks in the real program against the demo site: articles opened from the tree or
// visited in a tab are read, and stay read after a restart on the same data folder (normal
// weight, one less in their groups' counts); Ctrl+Shift+N from the page opens the next unread
// article; the mark commands change rows and counts in place, from the menu and the tree's
// context menu.
#include "marvik/index/archiveloader.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/indextreemodel.h"
#include "tests/shell/guitestsupport.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <string>
#include <vector>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::WaitFor;

namespace {

const std::string kDataIni =
    "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
    "[Tree]\r\nTreeView=Date\r\nDateFormat=%Y/%m/%d\r\n";

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

bool Quit(CProgramFixture& program) {
  QPointer<CMainFrame> frame = program.App().MainFrame();
  frame->close();
  return WaitFor([&] { return frame.isNull(); });
}

// The tree's articles, in the tree's order.
QModelIndexList Articles(CProgramFixture& program) {
  return marvik::test::LeafRows(Tree(program).GetTreeCtrl()->model());
}

std::string Bytes(const QModelIndex& article) {
  return article.data(CIndexTreeModel::kBytesRole).toByteArray().toStdString();
}

QString UrlOf(CProgramFixture& program, const QModelIndex& article) {
  return QString::fromStdString(Tree(program).GetLoader()->GetUrl(Bytes(article)));
}

QString ActiveUrl(CProgramFixture& program) { return program.ActiveView()->url().toString(); }

bool Bold(const QModelIndex& article) { return article.data(Qt::FontRole).value<QFont>().bold(); }

// How many articles below `group` are shown bold (unread).
int BoldBelow(const QModelIndex& group) {
  int bold = 0;
  for (int row = 0; row < group.model()->rowCount(group); ++row) {
    const QModelIndex child = group.model()->index(row, 0, group);
    bold += group.model()->hasChildren(child) ? BoldBelow(child) : (Bold(child) ? 1 : 0);
  }
  return bold;
}

// Every group reads "label (unread)" with the count of its bold articles, or the label alone
// when it has none; every row's accessible name is its visible text.
bool CountsMatchTheRows(const QAbstractItemModel* model, const QModelIndex& node, QString* wrong) {
  for (int row = 0; row < model->rowCount(node); ++row) {
    const QModelIndex child = model->index(row, 0, node);
    const QString shown = child.data().toString();
    if (child.data(Qt::AccessibleTextRole).toString() != shown) {
      *wrong = shown + QStringLiteral(": accessible name differs");
      return false;
    }
    if (!model->hasChildren(child)) continue;
    const int unread = BoldBelow(child);
    const QString label = child.data(CIndexTreeModel::kLabelRole).toString();
    const QString expected = unread == 0 ? label : label + QStringLiteral(" (%1)").arg(unread);
    if (shown != expected) {
      *wrong = shown + QStringLiteral(" instead of ") + expected;
      return false;
    }
    if (!CountsMatchTheRows(model, child, wrong)) return false;
  }
  return true;
}

bool CountsMatchTheRows(CProgramFixture& program) {
  QString wrong;
  const bool ok = CountsMatchTheRows(Tree(program).GetTreeCtrl()->model(), QModelIndex(), &wrong);
  if (!ok) qWarning("%s", qPrintable(wrong));
  return ok;
}

int Count(const QModelIndex& group) {
  const QString shown = group.data().toString();
  const QString label = group.data(CIndexTreeModel::kLabelRole).toString();
  return shown == label ? 0 : shown.mid(label.size() + 2).chopped(1).toInt();
}

bool OpenArticle(CProgramFixture& program, const QModelIndex& article) {
  Tree(program).GetTreeCtrl()->setCurrentIndex(article);
  const QString url = UrlOf(program, article);
  if (Tree(program).OpenItem(Bytes(article), true) != 0) return false;
  return WaitFor([&] { return ActiveUrl(program) == url && !program.ActiveView()->IsLoading(); });
}

bool LogShows(CProgramFixture& program, const QString& url) {
  const std::string path = QUrl(url).path().toStdString();
  return program.Site().ReadLog().find("\"path\":\"" + path + "\"") != std::string::npos;
}

void Run(CProgramFixture& program, int id) { program.Frame().Commands().Actions(id).front()->trigger(); }

// Notes each mark the tree writes and passes it on to the program's own marks.
class CNotedMarks final : public IReadMarks {
 public:
  explicit CNotedMarks(IReadMarks& marks) : m_marks(marks) {}
  bool IsRead(const std::string& url) const override { return m_marks.IsRead(url); }
  void SetRead(const std::string& url, bool read) override {
    written.push_back(url);
    m_marks.SetRead(url, read);
  }
  Lookup Snapshot() const override { return m_marks.Snapshot(); }

  std::vector<std::string> written;

 private:
  IReadMarks& m_marks;
};

}  // namespace

class ReadMarksTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void marksSurviveARestartAndNextUnreadSkipsThem();
  void markCommandsChangeRowsAndCountsInPlace();
  void rightClickOffersTheMarkCommands();
  void anArticleOpenedFromTheTreeIsMarkedOnce();
};

// Two articles opened from the tree and one visited by its address in a tab; after a restart
// those three are in the normal weight, the others bold, their groups count them no more, and
// Ctrl+Shift+N in the page opens the first unread article, then the one after it.
void ReadMarksTest::marksSurviveARestartAndNextUnreadSkipsThem() {
  CProgramFixture program(kDataIni);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 6);
  for (const QModelIndex& article : articles) QVERIFY(Bold(article));
  QVERIFY(CountsMatchTheRows(program));
  const int groupCount = Count(articles[0].parent());
  QVERIFY(groupCount > 0);
  QVERIFY(OpenArticle(program, articles[0]));
  QVERIFY(OpenArticle(program, articles[2]));
  const QString visited = UrlOf(program, articles[3]);
  program.ActiveView()->Navigate2(visited);
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == visited; }));
  QVERIFY(!Bold(articles[0]) && Bold(articles[1]) && !Bold(articles[2]) && !Bold(articles[3]));
  QVERIFY(CountsMatchTheRows(program));

  QVERIFY(Quit(program));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  articles = Articles(program);
  for (int i = 0; i < articles.size(); ++i) QCOMPARE(Bold(articles[i]), i != 0 && i != 2 && i != 3);
  QVERIFY(CountsMatchTheRows(program));
  if (articles[0].parent() == articles[3].parent()) QCOMPARE(Count(articles[0].parent()), groupCount - 3);

  QWidget* page = FocusPage(program);
  QVERIFY(page != nullptr);
  Tree(program).GetTreeCtrl()->setCurrentIndex(articles[0]);
  QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  const QString first = UrlOf(program, articles[1]);
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == first && LogShows(program, first); }));
  QCOMPARE(Tree(program).GetTreeCtrl()->currentIndex(), articles[1]);
  page = FocusPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
  const QString second = UrlOf(program, articles[4]);  // 2 and 3 are read
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == second && LogShows(program, second); }));
  QCOMPARE(Tree(program).GetTreeCtrl()->currentIndex(), articles[4]);
}

// 既読にする / 未読にする on the article, グループを既読にする on its group and すべて既読にする:
// rows and counts change in place (the tree is not rebuilt); with nothing unread left,
// 次の未読記事 says so.
void ReadMarksTest::markCommandsChangeRowsAndCountsInPlace() {
  CProgramFixture program(kDataIni);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  int rebuilds = 0;
  QObject::connect(&Tree(program), &CIndexTreeBar::treeRebuilt, &Tree(program), [&] { ++rebuilds; });
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 3);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  const QModelIndex group = articles[1].parent();
  const int unread = Count(group);

  tree->setCurrentIndex(articles[1]);
  Run(program, res::ID_TREE_MARK_READ);
  QVERIFY(!Bold(articles[1]));
  QCOMPARE(Count(group), unread - 1);
  Run(program, res::ID_TREE_MARK_UNREAD);
  QVERIFY(Bold(articles[1]));
  QCOMPARE(Count(group), unread);

  Run(program, res::ID_TREE_MARK_GROUP_READ);
  QCOMPARE(Count(group), 0);
  QCOMPARE(group.data().toString(), group.data(CIndexTreeModel::kLabelRole).toString());
  QCOMPARE(BoldBelow(group), 0);
  QVERIFY(CountsMatchTheRows(program));

  Run(program, res::ID_TREE_MARK_ALL_READ);
  for (const QModelIndex& article : articles) QVERIFY(!Bold(article));
  QVERIFY(CountsMatchTheRows(program));
  QCOMPARE(rebuilds, 0);
  const QString before = ActiveUrl(program);
  Run(program, res::ID_TREE_NEXT_UNREAD);
  QCOMPARE(program.Frame().StatusBarWidget()->currentMessage(), QStringLiteral("未読の記事はありません"));
  QCOMPARE(ActiveUrl(program), before);
}

// A right click on an article makes it current without opening it and offers the commands.
void ReadMarksTest::rightClickOffersTheMarkCommands() {
  CProgramFixture program(kDataIni);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QTreeView* tree = Tree(program).GetTreeCtrl();
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 2);
  tree->expandAll();
  const QString before = ActiveUrl(program);
  const QPoint at = tree->visualRect(articles[1]).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree->viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree->viewport(), &event);
  QMenu* menu = nullptr;
  QVERIFY(WaitFor([&] {
    menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu != nullptr;
  }));
  QStringList texts;
  for (QAction* action : menu->actions()) texts.append(action->text());
  QCOMPARE(texts, (QStringList{QStringLiteral("次の未読記事(&U)\tCtrl+Shift+N"), QStringLiteral("既読にする(&M)"),
                               QStringLiteral("未読にする(&K)"), QStringLiteral("グループを既読にする(&G)"),
                               QStringLiteral("すべて既読にする(&A)")}));
  QCOMPARE(tree->currentIndex(), articles[1]);
  menu->actions().at(1)->trigger();
  menu->close();
  QVERIFY(!Bold(articles[1]));
  QCOMPARE(ActiveUrl(program), before);
}

// Opening an article from the tree marks it, and its page reaching the article's address in the
// tab does not mark it a second time; visiting another article by its address marks that one.
void ReadMarksTest::anArticleOpenedFromTheTreeIsMarkedOnce() {
  CProgramFixture program(kDataIni);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 2);
  IReadMarks* own = Tree(program).ReadMarks();
  QVERIFY(own != nullptr);
  CNotedMarks noted(*own);
  Tree(program).SetReadMarks(&noted);
  QVERIFY(OpenArticle(program, articles[0]));
  const QString visited = UrlOf(program, articles[1]);
  program.ActiveView()->Navigate2(visited);
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == visited && !program.ActiveView()->IsLoading(); }));
  Tree(program).SetReadMarks(own);
  const std::vector<std::string> expected = {UrlOf(program, articles[0]).toStdString(), visited.toStdString()};
  QCOMPARE(noted.written, expected);
  QVERIFY(!Bold(articles[0]) && !Bold(articles[1]));
}

MARVIK_GUI_TEST_MAIN(ReadMarksTest)
#include "readmarks_test.moc"
