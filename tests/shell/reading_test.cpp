// Reading the index site in the real program: the tree reloads itself on a timer (a failing
// timed reload says so in the status bar and opens no message box), and Space reads on through
// a long article and then opens the next one, from the tree and from the page.
#include "marvik/index/archiveloader.h"
#include "marvik/settings/appsettings.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/tree/indextreebar.h"
#include "marvik/tree/refreshtimer.h"
#include "tests/shell/guitestsupport.h"

#include <QApplication>
#include <QMdiArea>
#include <QStatusBar>
#include <QTest>
#include <QTreeView>
#include <string>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::WaitFor;

namespace {

std::string DataIni(const std::string& reading) {
  return "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}start.html\r\nZelURL={SITE}orvantis/\r\n"
         "[Tree]\r\nTreeView=Double\r\nDateFormat=%Y/%m/%d\r\n[Reading]\r\n" +
         reading;
}

CIndexTreeBar& Tree(CProgramFixture& program) { return *program.Frame().TreeBar(); }

bool WaitForLoad(CProgramFixture& program) {
  return WaitFor([&] { return !Tree(program).IsLoading() && Tree(program).GetTreeCtrl()->model()->rowCount() > 0; });
}

// How often the site's log shows the top page asked for.
int TopPageRequests(CProgramFixture& program) {
  const std::string log = program.Site().ReadLog();
  const std::string key = "\"path\":\"/orvantis/\"";
  int count = 0;
  for (size_t at = log.find(key); at != std::string::npos; at = log.find(key, at + 1)) ++count;
  return count;
}

QString StatusText(CProgramFixture& program) { return program.Frame().StatusBarWidget()->currentMessage(); }

// A second of the setting's minute, so that a timed reload comes within the test.
class CSecondMinutes final {
 public:
  CSecondMinutes() { qputenv("MARVIK_REFRESH_SECONDS", "1"); }
  ~CSecondMinutes() { qunsetenv("MARVIK_REFRESH_SECONDS"); }
  CSecondMinutes(const CSecondMinutes&) = delete;
  CSecondMinutes& operator=(const CSecondMinutes&) = delete;
};

// The tree's articles, in the tree's order.
QModelIndexList Articles(CProgramFixture& program) {
  return marvik::test::LeafRows(Tree(program).GetTreeCtrl()->model());
}

QString UrlOf(CProgramFixture& program, const QModelIndex& article) {
  return QString::fromStdString(
      Tree(program).GetLoader()->GetUrl(article.data(Qt::UserRole).toByteArray().toStdString()));
}

// The value of `script` in the active page, asked of its own script.
QVariant Evaluate(CProgramFixture& program, const QString& script) {
  QVariant value;
  bool done = false;
  program.ActiveView()->page()->runJavaScript(script, [&](const QVariant& v) {
    value = v;
    done = true;
  });
  WaitFor([&] { return done; });
  return value;
}

int ScrollY(CProgramFixture& program) { return Evaluate(program, QStringLiteral("window.scrollY")).toInt(); }

QString ActiveUrl(CProgramFixture& program) { return program.ActiveView()->url().toString(); }

// Opens `article` from the tree in the current tab and waits for its page.
bool OpenArticle(CProgramFixture& program, const QModelIndex& article) {
  Tree(program).GetTreeCtrl()->setCurrentIndex(article);
  const QString url = UrlOf(program, article);
  if (Tree(program).OpenItem(article.data(Qt::UserRole).toByteArray().toStdString(), true) != 0) return false;
  return WaitFor([&] { return ActiveUrl(program) == url && !program.ActiveView()->IsLoading(); }) &&
         WaitFor([&] { return Evaluate(program, QStringLiteral("document.readyState")).toString() == QLatin1String("complete"); });
}

// Presses Space on `target` until the active tab leaves `url`: each press either scrolls the
// page further down or opens the next article. The number of presses that scrolled.
int ReadToTheEnd(CProgramFixture& program, QWidget* target, const QString& url) {
  int scrolls = 0;
  for (int press = 0; press < 200 && ActiveUrl(program) == url; ++press) {
    const int before = ScrollY(program);
    QTest::keyClick(target, Qt::Key_Space);
    if (!WaitFor([&] { return ActiveUrl(program) != url || ScrollY(program) != before; })) break;
    if (ActiveUrl(program) == url) ++scrolls;
  }
  return scrolls;
}

const std::vector<std::string> kLongArticles = {"--article-paragraphs", "150"};

}  // namespace

class ReadingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void timerReloadsTheTopPage();
  void failingTimedReloadTellsTheStatusBarOnly();
  void noTimerByDefault();
  void spaceInTheTreeReadsOnThroughThePage();
  void spaceInThePageReadsOnToTheNextArticle();
  void spaceInATextFieldTypesASpace();
  void nextArticleWrapsOnceAtTheEndOfTheTree();
  void noNextArticleSaysSo_data();
  void noNextArticleSaysSo();
};

void ReadingTest::timerReloadsTheTopPage() {
  const CSecondMinutes seconds;
  CProgramFixture program(DataIni("RefreshMinutes=1\r\n"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(Tree(program).RefreshTimer()->IsActive());
  const int first = TopPageRequests(program);
  QVERIFY(first >= 1);
  QVERIFY(WaitFor([&] { return TopPageRequests(program) > first; }));
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && StatusText(program) == QStringLiteral("Done"); }));
  QVERIFY(Tree(program).GetTreeCtrl()->model()->rowCount() > 0);
  QVERIFY(program.Dismisser().Texts().isEmpty());
}

// The site stops between two timed reloads: the next one shows the saved copy, says in the
// status bar that it failed, and leaves no message box for an unattended window.
void ReadingTest::failingTimedReloadTellsTheStatusBarOnly() {
  const CSecondMinutes seconds;
  CProgramFixture program(DataIni("RefreshMinutes=1\r\n"));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const int leaves = Tree(program).GetTreeCtrl()->model()->rowCount();
  program.Site().Stop();
  const QString failed = QStringLiteral("自動更新: トップページのダウンロードに失敗しました。");
  QVERIFY(WaitFor([&] { return StatusText(program).startsWith(failed); }));
  QVERIFY2(StatusText(program).contains(QStringLiteral("保存済みのコピー")), qPrintable(StatusText(program)));
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading(); }));
  QCOMPARE(Tree(program).GetTreeCtrl()->model()->rowCount(), leaves);
  QVERIFY2(program.Dismisser().Texts().isEmpty(), qPrintable(program.Dismisser().Texts().join(QLatin1Char('|'))));
}

// Without the key, and after the settings set it to 0, no timer runs.
void ReadingTest::noTimerByDefault() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  QVERIFY(!Tree(program).RefreshTimer()->IsActive());
  program.Frame().GetSettings()->SetRefreshMinutes(5);
  Tree(program).ApplyRefreshSettings();
  QVERIFY(Tree(program).RefreshTimer()->IsActive());
  QCOMPARE(Tree(program).RefreshTimer()->IntervalMs(), 5 * 60'000);
  program.Frame().GetSettings()->SetRefreshMinutes(0);
  Tree(program).ApplyRefreshSettings();
  QVERIFY(!Tree(program).RefreshTimer()->IsActive());
}

// With the focus in the tree, Space scrolls the open article by a page and Shift+Space back;
// at its end Space opens the article after the selected one and selects it. The tree itself
// opens nothing on Space (other keys still open the selected article there).
void ReadingTest::spaceInTheTreeReadsOnThroughThePage() {
  CProgramFixture program(DataIni(""), kLongArticles);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 2);
  QVERIFY(OpenArticle(program, articles[0]));
  const QString first = UrlOf(program, articles[0]);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->setFocus(Qt::ShortcutFocusReason);

  QCOMPARE(ScrollY(program), 0);
  QTest::keyClick(tree, Qt::Key_Space);
  QVERIFY(WaitFor([&] { return ScrollY(program) > 0; }));
  QTest::keyClick(tree, Qt::Key_Space, Qt::ShiftModifier);
  QVERIFY(WaitFor([&] { return ScrollY(program) == 0; }));
  QCOMPARE(ActiveUrl(program), first);

  QVERIFY(ReadToTheEnd(program, tree, first) >= 2);
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == UrlOf(program, articles[1]); }));
  QCOMPARE(tree->currentIndex(), articles[1]);
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
}

// With the focus in the page, the same: the page scrolls on, and at its end the next article
// opens in the same tab.
void ReadingTest::spaceInThePageReadsOnToTheNextArticle() {
  CProgramFixture program(DataIni(""), kLongArticles);
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 3);
  QVERIFY(OpenArticle(program, articles[1]));
  const QString url = UrlOf(program, articles[1]);
  QWidget* page = FocusPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_Space);
  QVERIFY(WaitFor([&] { return ScrollY(program) > 0; }));
  QTest::keyClick(page, Qt::Key_Space, Qt::ShiftModifier);
  QVERIFY(WaitFor([&] { return ScrollY(program) == 0; }));
  QVERIFY(ReadToTheEnd(program, page, url) >= 2);
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == UrlOf(program, articles[2]); }));
  QCOMPARE(Tree(program).GetTreeCtrl()->currentIndex(), articles[2]);
}

// In a text field of the page Space types a space: the page neither scrolls nor moves on, even
// on a page shorter than the window (which is at its end at once).
void ReadingTest::spaceInATextFieldTypesASpace() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QString start = QString::fromStdString(program.Site().Url()) + QStringLiteral("start.html");
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == start && !program.ActiveView()->IsLoading(); }));
  QWidget* page = FocusPage(program);
  QVERIFY(page != nullptr);
  Evaluate(program, QStringLiteral("var f = document.querySelector('input'); f.focus(); f.value = 'ab'; "
                                   "f.setSelectionRange(1, 1); true"));
  QVERIFY(WaitFor([&] {
    return Evaluate(program, QStringLiteral("document.activeElement === document.querySelector('input')")).toBool();
  }));
  QTest::keyClick(page, Qt::Key_Space);
  QVERIFY(WaitFor([&] {
    return Evaluate(program, QStringLiteral("document.querySelector('input').value")).toString() == QLatin1String("a b");
  }));
  QCOMPARE(ActiveUrl(program), start);
  QCOMPARE(ScrollY(program), 0);
}

// From the last article the next one is the first; a group selected gives its first article.
void ReadingTest::nextArticleWrapsOnceAtTheEndOfTheTree() {
  CProgramFixture program(DataIni(""));
  QVERIFY(program.Start());
  QVERIFY(WaitForLoad(program));
  const QModelIndexList articles = Articles(program);
  QVERIFY(articles.size() >= 2);
  QTreeView* tree = Tree(program).GetTreeCtrl();
  tree->setCurrentIndex(articles.last());
  program.Frame().OpenNextUnread();
  QCOMPARE(tree->currentIndex(), articles.first());
  QVERIFY(WaitFor([&] { return ActiveUrl(program) == UrlOf(program, articles.first()); }));
  tree->setCurrentIndex(articles[1].parent());
  program.Frame().OpenNextUnread();
  QCOMPARE(tree->currentIndex(), articles[1].parent().model()->index(0, 0, articles[1].parent()));
}

void ReadingTest::noNextArticleSaysSo_data() {
  QTest::addColumn<int>("articles");
  QTest::newRow("empty tree") << 0;
  QTest::newRow("only the selected article") << 1;
}

// Nothing to move on to: the tab stays where it is and the status bar says so.
void ReadingTest::noNextArticleSaysSo() {
  QFETCH(int, articles);
  CProgramFixture program(DataIni(""), {"--articles", std::to_string(articles)});
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return !Tree(program).IsLoading() && StatusText(program) == QStringLiteral("Done"); }));
  const QModelIndexList leaves = Articles(program);
  QCOMPARE(leaves.size(), articles);
  if (!leaves.isEmpty()) Tree(program).GetTreeCtrl()->setCurrentIndex(leaves.first());
  const QString before = ActiveUrl(program);
  program.Frame().OpenNextUnread();
  QCOMPARE(StatusText(program), QStringLiteral("未読の記事はありません"));
  QCOMPARE(ActiveUrl(program), before);
}

MARVIK_GUI_TEST_MAIN(ReadingTest)
#include "reading_test.moc"
