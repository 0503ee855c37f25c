// The browser shell against the real browser engine and the demo index site.
#include "marvik/platform/codepage.h"
#include "marvik/res/resourceids.h"
#include "marvik/settings/sheet/settingsheet.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/app/commandline.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/sitegenerator.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;
using marvik::test::ClickElement;

namespace {

// Gives the label the tab strip shows at this moment. The tests that wait for a label call OnIdle
// in each poll before they read it; keep that pairing in new waits.
QString TabLabel(CMainFrame& frame, int index) { return frame.TabBar()->TabCtrl().tabText(index); }

// Skips hidden actions, so a top-level menu that stays in the menu bar but is not shown does not
// count. The titles keep the order of the menu bar, and the comparisons in menusFollowTheTabs
// depend on that order.
QStringList VisibleMenuTitles(CMainFrame& frame) {
  QStringList titles;
  for (QAction* action : frame.menuBar()->actions()) {
    if (action->isVisible()) titles.append(action->text());
  }
  return titles;
}

// Runs OnIdle first so that the answer fits the tabs as they are now, then looks at the command's
// first action. A command without an action also gives false, so false alone does not tell a
// disabled command from one that has no action.
bool CommandEnabled(CMainFrame& frame, int id) {
  frame.OnIdle();
  const auto& actions = frame.Commands().Actions(id);
  return !actions.empty() && actions.front()->isEnabled();
}

// The request log's lines for `path`, newest last.
QStringList LogLinesFor(CProgramFixture& program, const std::string& path) {
  QStringList lines;
  // The log is read once per call. A request that arrives later is missed, so callers first wait
  // for the page that the request brings.
  const QString log = QString::fromStdString(program.Site().ReadLog());
  // The key and both quotes are part of the search text, so the whole path has to match: "/form"
  // finds neither "/form2" nor "/x/form".
  const QString needle = QStringLiteral("\"path\":\"%1\"").arg(QString::fromStdString(path));
  for (const QString& line : log.split(QLatin1Char('\n'))) {
    if (line.contains(needle)) lines.append(line);
  }
  return lines;
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls a slot's _data function
// first to get its rows. Each test that needs the program builds its own CProgramFixture, so no
// tabs or settings pass from one test to the next; commandLineItems needs no program.
class ShellTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void startOpensOneTabOnTheStartPage();
  void navigationsCarryTheConfiguredHeaders_data();
  void navigationsCarryTheConfiguredHeaders();
  void formPostArrivesWithItsData();
  void newWindowLinkOpensATabOnThatPage();
  void closingTheMiddleTabKeepsTheOthers();
  void menusFollowTheTabs();
  void linkTitleHoldsUntilThePageHasItsOwn();
  void typedAddressesNavigateTheActiveTab();
  void commandLineFileOpensThatFile();
  void commandLineMissingFileEndsTheProgram();
  void commandLineItems_data();
  void commandLineItems();
  void commandLineOpensEachAddressAndFileInATab();
  void keysWithoutHandlerReachTheFocusedWidget();
  void windowMenuOpensASecondFrameOnTheDocument();
  void secondFrameKeepsTheSourceTabsTitle();
  void settingsAreWrittenOnlyOnOk();
  void firstStartWithoutSettingsShowsOneMessage();
};

void ShellTest::startOpensOneTabOnTheStartPage() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QCOMPARE(frame.MdiClient()->subWindowList().size(), 1);
  // The sub-window has to exist as soon as Start returns, while the tab strip is given time to
  // catch up.
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 1; }));
  // The new tab's title, or the start page's own title if it already arrived.
  const QString first = TabLabel(frame, 0);
  QVERIFY2(first == QStringLiteral("Marvikβ5") || first == QStringLiteral("Orvantis demo"), qPrintable(first));
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  // WaitForTitle has only seen the page's title. The label may follow later, so each poll runs the
  // idle work and then looks at the tab.
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return TabLabel(frame, 0) == QStringLiteral("Orvantis demo");
  }));
  QCOMPARE(frame.windowTitle(), QStringLiteral("Marvik v.1.10 - [Orvantis demo]"));
  QVERIFY(frame.AddressBar()->currentText().endsWith(QStringLiteral("/start.html")));
}

void ShellTest::navigationsCarryTheConfiguredHeaders_data() {
  QTest::addColumn<QString>("mode");
  QTest::addColumn<bool>("referer");
  // The spelling "Munual" is the setting's value and must stay. The third row shows that the
  // correctly ended word "manual" counts as any other word and sends no Referer, so changing the
  // spelling here would turn the expected result round.
  QTest::newRow("Munual sends the Referer") << QStringLiteral("Munual") << true;
  QTest::newRow("Auto sends none") << QStringLiteral("Auto") << false;
  QTest::newRow("any other word sends none") << QStringLiteral("manual") << false;
}

void ShellTest::navigationsCarryTheConfiguredHeaders() {
  QFETCH(QString, mode);
  QFETCH(bool, referer);
  // The start page is the site's headers page, so the program's first navigation is itself the
  // request to check; no further click or address is needed.
  CProgramFixture program(
      "[Main]\r\nhome=Original_Setting\r\nHomeURL={SITE}headers\r\n"
      "[Web]\r\nUserAgent=TestAgent/2.0\r\nReferer=http://referer.example/\r\nUserAgent-mode=" +
      mode.toStdString() + "\r\n");
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Request headers")));
  const QStringList lines = LogLinesFor(program, "/headers");
  QVERIFY(!lines.isEmpty());
  // The newest line is the one to check, should the path have been asked for more than once.
  const QString request = lines.last();
  // The User-Agent is expected in all three rows, whatever the mode says. Only the Referer depends
  // on the mode.
  QVERIFY2(request.contains(QStringLiteral("\"User-Agent\":\"TestAgent/2.0\"")), qPrintable(request));
  // Comparing with the flag checks both directions: the header must be there for "Munual" and must
  // be absent for the other two words.
  QCOMPARE(request.contains(QStringLiteral("\"Referer\":\"http://referer.example/\"")), referer);
}

void ShellTest::formPostArrivesWithItsData() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  // Submits the first form of the start page from script, with the values the page gave its
  // fields.
  program.ActiveView()->page()->runJavaScript(QStringLiteral("document.forms[0].submit();"));
  QVERIFY(program.WaitForTitle(QStringLiteral("Form received")));
  QString text;
  // The text comes back through a callback at some later time. `text` is captured by reference and
  // stays empty until then, which is why the next line waits for it to fill.
  program.ActiveView()->page()->toPlainText([&](const QString& t) { text = t; });
  QVERIFY(WaitFor([&] { return !text.isEmpty(); }));
  // An equals sign in the answer page shows that at least one name=value pair reached the server.
  // The log check below adds that it came as a POST and not in the address of a GET.
  QVERIFY2(text.contains(QLatin1Char('=')), qPrintable(text));
  const QStringList lines = LogLinesFor(program, "/form");
  QVERIFY(!lines.isEmpty());
  QVERIFY(lines.last().contains(QStringLiteral("\"method\":\"POST\"")));
}

void ShellTest::newWindowLinkOpensATabOnThatPage() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  // A real click: a window that a script asks for by itself is blocked (see popups_test.cpp).
  QVERIFY(ClickElement(program.ActiveView(), QStringLiteral("a[target=_blank]")));
  CMainFrame& frame = program.Frame();
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().size() == 2; }));
  // A generator with the same base URL yields the same articles as the running site, so the
  // expected address is computed here and need not be written out.
  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  // The start page's link with target=_blank is expected to lead to the last of its articles.
  const auto target = marvik::site::CSiteGenerator(options).StartPageArticles().back();
  // The second sub-window can exist before its view has an address, and the active view is checked
  // for null on each poll. The wait ends only when the full address is the article's.
  QVERIFY(WaitFor([&] {
    CMarvik_mView* view = frame.GetActiveView();
    return view != nullptr && view->url().toString().toStdString() == target.url;
  }));
}

void ShellTest::closingTheMiddleTabKeepsTheOthers() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  // Two new tabs beside the one opened at start make three, the smallest number that has a middle
  // tab.
  frame.RouteCommand(res::ID_FILE_NEW);
  frame.RouteCommand(res::ID_FILE_NEW);
  const auto windows = frame.MdiClient()->subWindowList();
  QCOMPARE(windows.size(), 3);
  // subWindowList gives the windows in the order of their creation by default, so index 1 is the
  // second tab opened, whichever one is active.
  auto* middle = static_cast<CChildFrame*>(windows[1]);
  middle->GetDocument()->SetTitle(QStringLiteral("middle"));
  static_cast<CChildFrame*>(windows[0])->GetDocument()->SetTitle(QStringLiteral("first"));
  static_cast<CChildFrame*>(windows[2])->GetDocument()->SetTitle(QStringLiteral("last"));
  // The close command carries no target and acts on the active tab, so the middle one has to be
  // made active first.
  frame.MdiClient()->setActiveSubWindow(middle);
  frame.RouteCommand(res::ID_FILE_CLOSE);
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 2; }));
  // Checking both labels shows that the right tab went and that the others kept their order. The
  // count alone would also be right if the first or the last tab had been closed.
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return TabLabel(frame, 0) == QStringLiteral("first") && TabLabel(frame, 1) == QStringLiteral("last");
  }));
}

void ShellTest::menusFollowTheTabs() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  frame.OnIdle();
  QCOMPARE(frame.CurrentMenuId(), res::IDR_MARVIKTYPE);
  // The titles are compared character by character, so the half-width katakana and the & marks of
  // the access keys must stay as they are.
  QCOMPARE(VisibleMenuTitles(frame),
           (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                        QStringLiteral("移動(&G)"), QStringLiteral("ｳｨﾝﾄﾞｳ(&W)"), QStringLiteral("ﾍﾙﾌﾟ(&H)"),
                        QStringLiteral("&Debug")}));
  QVERIFY(CommandEnabled(frame, res::ID_GO_HOME));
  QVERIFY(CommandEnabled(frame, res::ID_FILE_CLOSE));

  // Closing the only tab leaves the frame without a document. The menu then changes to the main
  // frame's own, which lacks the 移動 and ｳｨﾝﾄﾞｳ menus.
  frame.RouteCommand(res::ID_FILE_CLOSE);
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().isEmpty(); }));
  frame.OnIdle();
  QCOMPARE(frame.CurrentMenuId(), res::IDR_MAINFRAME);
  QCOMPARE(VisibleMenuTitles(frame),
           (QStringList{QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("編集(&E)"), QStringLiteral("表示(&V)"),
                        QStringLiteral("ﾍﾙﾌﾟ(&H)"), QStringLiteral("&Debug")}));
  // Without a tab, the browsing commands have no handler and are disabled; the rest works.
  for (int id : {res::ID_GO_BACK, res::ID_GO_FORWARD, res::ID_STOP, res::ID_RELOAD, res::ID_GO_HOME,
                 res::ID_TREE_BY_DATE, res::ID_FILE_CLOSE, res::ID_WINDOW_NEW}) {
    QVERIFY2(!CommandEnabled(frame, id), qPrintable(QString::number(id)));
  }
  for (int id : {res::ID_FILE_NEW, res::ID_FILE_OPEN, res::ID_APP_ABOUT, res::ID_APP_EXIT}) {
    QVERIFY2(CommandEnabled(frame, id), qPrintable(QString::number(id)));
  }
  QVERIFY(!CommandEnabled(frame, res::ID_FILE_MRU_FILE1));  // the grayed placeholder
  // The change has to work in both directions: a new tab brings the document menu back.
  frame.RouteCommand(res::ID_FILE_NEW);
  frame.OnIdle();
  QCOMPARE(frame.CurrentMenuId(), res::IDR_MARVIKTYPE);
}

void ShellTest::linkTitleHoldsUntilThePageHasItsOwn() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(QStringLiteral("Orvantis demo")));
  marvik::site::SiteOptions options;
  options.baseUrl = program.Site().Url();
  const marvik::site::CSiteGenerator site(options);
  // -1 means not found yet. The loop keeps the first article of each kind, and the check after it
  // stops the test if the site lacks one of them.
  int untitled = -1, titled = -1;
  for (const auto& article : site.TopArticles()) {
    const bool hasTitle = site.ArticlePageTitle(article.id).has_value();
    if (hasTitle && titled < 0) titled = article.id;
    if (!hasTitle && untitled < 0) untitled = article.id;
  }
  QVERIFY(untitled >= 0 && titled >= 0);

  CMarvik_mView* view = program.ActiveView();
  CMarvik_mDoc* document = view->GetDocument();
  // The link title is set before the navigation, in the order a link that opens a page would
  // supply it, so that it is in place while the page loads.
  view->SetLinkTitle(QStringLiteral("T"));
  view->Navigate2(QString::fromStdString(site.FindArticle(untitled)->url));
  // Loaded whole: a title of its own would have come before the load ended.
  QVERIFY(WaitFor([&] {
    // The slash before the number makes it match whole: for article 1 the ending "/1.html" does
    // not fit ".../11.html".
    return view->url().toString().endsWith(QStringLiteral("/%1.html").arg(untitled)) && !view->IsLoading();
  }));
  QCOMPARE(document->GetTitle(), QStringLiteral("T"));  // a page without <title> keeps the link title

  // The link title is not set again, so the document still holds "T" here. A match below therefore
  // means that the page's own title has replaced it.
  view->Navigate2(QString::fromStdString(site.FindArticle(titled)->url));
  // The generator gives the title as CP932 bytes, and QString::fromStdString expects UTF-8, so
  // without the conversion Japanese titles would never match. The optional has a value because
  // `titled` was chosen for having one.
  const QString own = QString::fromStdString(marvik::Cp932ToUtf8(*site.ArticlePageTitle(titled)));
  QVERIFY(WaitFor([&] { return document->GetTitle() == own; }));
}

void ShellTest::typedAddressesNavigateTheActiveTab() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  const QString headers = QString::fromStdString(program.Site().Url()) + QStringLiteral("headers");
  const struct {
    QString typed;
    QString expectedUrl;
  } cases[] = {{headers, headers}, {QStringLiteral("abc"), QStringLiteral("http://abc")}};
  for (const auto& c : cases) {
    const int before = frame.AddressBar()->count();
    frame.AddressBar()->lineEdit()->setText(c.typed);
    QTest::keyClick(frame.AddressBar()->lineEdit(), Qt::Key_Return);
    QVERIFY2(WaitFor([&] { return frame.GetActiveView()->url().toString().startsWith(c.expectedUrl); }),
             qPrintable(frame.GetActiveView()->url().toString()));
    // Each typed address must add to the address bar's list, so the count is taken before the key
    // press and has to be larger afterwards.
    QVERIFY(frame.AddressBar()->count() > before);
    // The typed text is listed as typed, once, near the top (the page's address may come first).
    QVERIFY(frame.AddressBar()->findText(c.typed, Qt::MatchExactly) <= 1);
  }
  // Enter in an empty address bar does nothing; with no tab, a tab is opened first.
  const int count = frame.AddressBar()->count();
  frame.AddressBar()->lineEdit()->clear();
  frame.NavigateToAddress();
  QCOMPARE(frame.AddressBar()->count(), count);
  // All tabs must be gone before the next address is entered; otherwise it would load in a tab
  // that is still open and the case without a tab would not be tested.
  frame.MdiClient()->closeAllSubWindows();
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().isEmpty(); }));
  frame.AddressBar()->lineEdit()->setText(headers);
  frame.NavigateToAddress();
  // The tab has to be there when NavigateToAddress returns. The title awaited next shows that this
  // tab loaded the typed address and not the start page.
  QCOMPARE(frame.MdiClient()->subWindowList().size(), 1);
  QVERIFY(program.WaitForTitle(QStringLiteral("Request headers")));
}

void ShellTest::commandLineFileOpensThatFile() {
  CProgramFixture program;
  const std::string path = program.DataDir() + "local.html";
  // The file has to be on disk before Start, because a missing file ends the program, as the next
  // test shows.
  marvik::test::WriteFileBytes(path, "<html><head><title>Local file</title></head><body>x</body></html>");
  QVERIFY(program.Start({QString::fromStdString(path)}));
  // The file takes the place of the start page: there is one tab, not a second one beside it.
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
  QVERIFY(program.WaitForTitle(QStringLiteral("Local file")));
  // The opened file heads the list of recent files. value(0) gives an empty string for an empty
  // list, so a missing entry fails the comparison instead of reading past the end.
  QCOMPARE(program.App().RecentFiles().Files().value(0), QString::fromStdString(path));
}

void ShellTest::commandLineMissingFileEndsTheProgram() {
  CProgramFixture program;
  const QString missing = QString::fromStdString(program.DataDir() + "missing.html");
  // Start reports failure when the only argument is a file that does not exist. There is no frame
  // to look at afterwards, so the test goes by the recorded message, which must name the path.
  QVERIFY(!program.Start({missing}));
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  QVERIFY(program.Dismisser().Texts().first().contains(missing));
}

void ShellTest::commandLineItems_data() {
  // The rows fix one rule: an argument is an address only with the scheme http or https, in either
  // case of letters, and a host. Anything else is a file, and its text is kept as given, except
  // that a file URL is turned into its path.
  QTest::addColumn<QString>("argument");
  QTest::addColumn<bool>("isAddress");
  QTest::addColumn<QString>("text");
  const QString page = QStringLiteral("http://127.0.0.1:8080/articles/1.html");
  QTest::newRow("http address") << page << true << page;
  const QString secure = QStringLiteral("https://host/p?q=1#f");
  QTest::newRow("https address") << secure << true << secure;
  QTest::newRow("scheme in capitals") << QStringLiteral("HTTP://host/") << true << QStringLiteral("HTTP://host/");
  QTest::newRow("absolute path") << QStringLiteral("/tmp/a page.html") << false << QStringLiteral("/tmp/a page.html");
  QTest::newRow("relative path") << QStringLiteral("page.html") << false << QStringLiteral("page.html");
  // The path is also decoded: "%20" becomes a space, so the text can be used as a file name
  // directly.
  QTest::newRow("file URL: its path") << QStringLiteral("file:///tmp/a%20page.html") << false
                                      << QStringLiteral("/tmp/a page.html");
  QTest::newRow("http without a host: a file") << QStringLiteral("http:page.html") << false
                                               << QStringLiteral("http:page.html");
  QTest::newRow("other scheme: a file") << QStringLiteral("ftp://host/x") << false << QStringLiteral("ftp://host/x");
}

void ShellTest::commandLineItems() {
  QFETCH(QString, argument);
  QFETCH(bool, isAddress);
  QFETCH(QString, text);
  // The parser is called directly, without starting the program. The size is checked before
  // items[0] is read, and since QCOMPARE leaves the function on failure, an empty result ends the
  // test there.
  const std::vector<CCommandLineItem> items = ParseCommandLine({argument});
  QCOMPARE(items.size(), size_t(1));
  QCOMPARE(items[0].isAddress, isAddress);
  QCOMPARE(items[0].text, text);
}

// Several arguments: each address and each file in a tab of its own, in order; a missing file
// among them says so and the others stay open.
void ShellTest::commandLineOpensEachAddressAndFileInATab() {
  CProgramFixture program;
  const std::string local = program.DataDir() + "local.html";
  marvik::test::WriteFileBytes(local, "<html><head><title>Local file</title></head><body>x</body></html>");
  const QString missing = QString::fromStdString(program.DataDir() + "missing.html");
  const QString article = QString::fromStdString(program.Site().Url() + "articles/1.html");
  // The missing file stands in the middle, so the test shows both that the earlier tab stays and
  // that the argument after the failure is still opened. The local file is passed as a file URL to
  // cover that form too.
  QVERIFY(program.Start({article, missing, QUrl::fromLocalFile(QString::fromStdString(local)).toString()}));
  CMainFrame& frame = program.Frame();
  // Three arguments give two tabs: the missing file leaves no empty tab behind, and no start page
  // is added.
  QCOMPARE(frame.MdiClient()->subWindowList().size(), 2);
  const QString articleTitle = QStringLiteral("Secure Database Fixes Security Hole - ソフトウェア情報局");
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return TabLabel(frame, 0) == articleTitle && TabLabel(frame, 1) == QStringLiteral("Local file");
  }));
  auto* first = static_cast<CChildFrame*>(frame.TabBar()->TabChild(0));
  QCOMPARE(first->GetActiveView()->url().toString(), article);
  // One request in the log means that the article was loaded once, not a second time while the
  // other arguments were handled.
  QCOMPARE(LogLinesFor(program, "/articles/1.html").size(), 1);
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  QVERIFY(program.Dismisser().Texts().first().contains(missing));
  // The list holds the plain path although the argument was a file URL, and the missing file tried
  // before it does not stand at its head.
  QCOMPARE(program.App().RecentFiles().Files().value(0), QString::fromStdString(local));
}

void ShellTest::keysWithoutHandlerReachTheFocusedWidget() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  frame.OnIdle();
  // Copy, cut, paste, undo and next pane have no handler: their keys stay with the widgets.
  for (int id : {res::ID_EDIT_COPY, res::ID_EDIT_CUT, res::ID_EDIT_PASTE, res::ID_EDIT_UNDO, res::ID_NEXT_PANE}) {
    // A command without a handler must hold no active shortcut. Otherwise the frame could claim
    // keys such as Ctrl+C that the focused widget needs.
    QVERIFY2(frame.Commands().ActiveShortcuts(id).isEmpty(), qPrintable(QString::number(id)));
  }
  // The counterpart: commands that do have a handler keep their keys, so the empty lists above are
  // not simply the result of all shortcuts being off.
  QVERIFY(!frame.Commands().ActiveShortcuts(res::ID_RELOAD).isEmpty());
  QVERIFY(!frame.Commands().ActiveShortcuts(res::ID_FILE_NEW).isEmpty());
  // Ctrl+V pastes into the address bar.
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  frame.activateWindow();
  frame.AddressBar()->lineEdit()->setFocus();
  // Starting from an empty field, the text after Ctrl+V must be exactly the clipboard's word.
  frame.AddressBar()->lineEdit()->clear();
  QTest::keyClick(frame.AddressBar()->lineEdit(), Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(frame.AddressBar()->lineEdit()->text(), QStringLiteral("pasted"));
}

void ShellTest::windowMenuOpensASecondFrameOnTheDocument() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CMarvik_mDoc* document = frame.MDIGetActive()->GetDocument();
  frame.RouteCommand(res::ID_WINDOW_NEW);
  // The new window is a second frame on the same document, not a new document, so both appear in
  // this document's list.
  QCOMPARE(document->Frames().size(), size_t(2));
  document->SetTitle(QStringLiteral("T"));
  // With two frames on one document, each title gets a number by its place in the list. Once only
  // one frame is left, the number goes away again, as the last check shows.
  QCOMPARE(document->Frames()[0]->windowTitle(), QStringLiteral("T:1"));
  QCOMPARE(document->Frames()[1]->windowTitle(), QStringLiteral("T:2"));
  document->Frames()[1]->close();
  QVERIFY(WaitFor([&] { return document->Frames().size() == 1; }));
  QCOMPARE(document->Frames()[0]->windowTitle(), QStringLiteral("T"));
}

// The second frame loads its own first page; the source tab keeps the title of the page it shows.
void ShellTest::secondFrameKeepsTheSourceTabsTitle() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  const QString start = QStringLiteral("Orvantis demo");
  const QString headers = QStringLiteral("Request headers");
  QVERIFY(program.WaitForTitle(start));
  CMarvik_mView* source = program.ActiveView();
  // The source tab leaves the start page first. Both tabs would otherwise show the same title, and
  // a title taken over from the second frame would go unnoticed.
  source->Navigate2(QString::fromStdString(program.Site().Url() + "headers"));
  QVERIFY(program.WaitForTitle(headers));
  CChildFrame* sourceFrame = frame.MDIGetActive();
  QVERIFY(frame.RouteCommand(res::ID_WINDOW_NEW));
  // The new frame becomes the active one, so asking again gives the second frame. The source frame
  // was kept above because it can no longer be found this way.
  CChildFrame* second = frame.MDIGetActive();
  QVERIFY(second != sourceFrame);
  QVERIFY(program.WaitForTitle(start));  // the second view's start page
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return TabLabel(frame, 1) == start + QStringLiteral(":2");
  }));
  // The two frames share a document but show different pages. If the title of the second page
  // reached the source tab, this would read "Orvantis demo:1".
  QCOMPARE(sourceFrame->windowTitle(), headers + QStringLiteral(":1"));
  QCOMPARE(TabLabel(frame, 0), headers + QStringLiteral(":1"));
  second->close();
  QVERIFY(WaitFor([&] { return sourceFrame->GetDocument()->Frames().size() == 1; }));
  QCOMPARE(sourceFrame->windowTitle(), headers);
}

// Presses OK or Cancel of the settings sheet once it is open.
static void AnswerSettings(CProgramFixture& program, bool ok) {
  // Call this before the command that opens the sheet. The sheet is modal and RouteCommand does
  // not return while it is open, so the click has to come from a timer that runs inside the
  // sheet's event loop. The dismisser is paused so that it does not answer the sheet first.
  program.Dismisser().SetPaused(true);
  // `program` is captured by reference and must still exist when the timer fires. `ok` is copied,
  // because this function has returned by then.
  QTimer::singleShot(200, [&program, ok] {
    program.Dismisser().SetPaused(false);
    // The cast gives null if another dialog or none is active. Then nothing is clicked, but the
    // dismisser is already running again and can deal with other dialogs.
    if (auto* sheet = qobject_cast<CSettingSheet*>(QApplication::activeModalWidget())) {
      auto* buttons = sheet->findChild<QDialogButtonBox*>();
      buttons->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    }
  });
}

void ShellTest::settingsAreWrittenOnlyOnOk() {
  CProgramFixture program("");  // an empty data.ini: every setting missing
  QVERIFY(program.Start());
  // Without an index URL the first load fails with a message; let it pass first.
  QVERIFY(WaitFor([&] { return !program.Frame().TreeBar()->IsLoading(); }));
  const std::string ini = program.DataDir() + "data.ini";
  // Taken after the first load has ended, so that only the settings sheet can account for a
  // difference found below.
  const std::string before = marvik::test::ReadFileBytes(ini);
  AnswerSettings(program, false);
  // Returns once the sheet is closed, so the file can be compared straight away.
  program.Frame().RouteCommand(res::ID_SETTINGS);
  QCOMPARE(QString::fromStdString(marvik::test::ReadFileBytes(ini)), QString::fromStdString(before));  // Cancel writes nothing

  AnswerSettings(program, true);
  program.Frame().RouteCommand(res::ID_SETTINGS);
  const std::string after = marvik::test::ReadFileBytes(ini);
  // Each line is searched with its line end, which fixes the whole value: "home=\r\n" matches only
  // an empty one. OK writes settings that were missing before: some stay empty, ZelURL becomes a
  // single slash, and AutoCheck and TreeView get a word.
  for (const char* line : {"home=\r\n", "ZelURL=/\r\n", "AutoCheck=disable\r\n", "OpenMode=\r\n",
                           "TreeView=Double\r\n"}) {
    QVERIFY2(after.find(line) != std::string::npos, line);
  }
}

// No data.ini and no index site to reach: one message about the failed download, then a usable
// browser with its tab.
void ShellTest::firstStartWithoutSettingsShowsOneMessage() {
  CProgramFixture program("");
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] { return !program.Frame().TreeBar()->IsLoading(); }));
  // The end of the load and the message are awaited separately, since the message may be recorded
  // only after IsLoading has turned false.
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  QVERIFY(marvik::test::WaitForPostedWork());  // what the ended load handed over has run
  // The whole list is compared, so a second message, or the same one twice, fails the test. That
  // is why the posted work has to run first: a late message would otherwise be missed.
  QCOMPARE(program.Dismisser().Texts(), QStringList{QStringLiteral("トップページのダウンロードに失敗しました。")});
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
  QVERIFY(program.Frame().isVisible());
  // Opening another tab shows that the failed download left the frame taking commands.
  program.Frame().RouteCommand(res::ID_FILE_NEW);
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 2);
}

// The test class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after
// the class, as the last line does; without it the class's meta-object would be missing at link
// time.
MARVIK_GUI_TEST_MAIN(ShellTest)

#include "shell_test.moc"
