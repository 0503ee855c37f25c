// Browsing in a tab against the real browser engine and the demo index site: home, history,
// printing and saving, recent files, the official page, titles, the address list and the bars.
#include "marvik/res/resourceids.h"
#include "marvik/res/stringtable.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/app/browserprofile.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/document.h"
#include "marvik/shell/page/sharedprinter.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "tests/shell/guitestsupport.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPrinter>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTest>
#include <QToolBar>
#include <QToolTip>
#include <QHelpEvent>
#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using marvik::test::CProgramFixture;
using marvik::test::SiteUrl;
using marvik::test::WaitFor;

namespace {

// The save test below spells this title out again inside a title tag, so a change here has to be
// made there as well.
const QString kHeadersTitle = QStringLiteral("Request headers");
const QString kStartTitle = QStringLiteral("Orvantis demo");

// A data.ini whose `home` line is `homeLine` (none when empty) and whose HomeURL is `homeUrl`.
std::string HomeIni(const std::string& homeLine, const std::string& homeUrl) {
  // Lines end in CRLF. The {SITE} mark is written as it stands, here and in any homeUrl that
  // carries it; the home test expects "{SITE}headers" to come out as the demo site's own address
  // for "headers".
  std::string ini = "[Main]\r\n";
  // An empty homeLine leaves the key out altogether instead of writing an empty value, which is
  // what the "no home key" row relies on.
  if (!homeLine.empty()) ini += homeLine + "\r\n";
  return ini + "HomeURL=" + homeUrl + "\r\nZelURL={SITE}orvantis/\r\n" +
         "[Web]\r\nUserAgent=Marvik/1.0\r\nUserAgent-mode=Auto\r\n";
}

// Counts over the whole log the site has written so far, so a caller either compares with an
// earlier count or asks for a path that nothing has requested yet. The closing quote in the
// pattern keeps a longer path that merely begins with `path` from being counted.
int RequestCount(CProgramFixture& program, const std::string& path) {
  const QString log = QString::fromStdString(program.Site().ReadLog());
  return int(log.count(QStringLiteral("\"path\":\"%1\"").arg(QString::fromStdString(path))));
}

// Compares the complete address as text. It says nothing about the page having finished; use Load,
// or wait for the title, where the content matters.
bool WaitForUrl(CMarvik_mView* view, const QString& url) {
  return WaitFor([&] { return view->url().toString() == url; });
}

// Navigates and waits until the page has loaded.
bool Load(CMarvik_mView* view, const QString& address) {
  // The spy has to exist before the navigation starts, or a quick load could end unseen and the
  // wait would run out.
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->Navigate2(address);
  // Both conditions are needed: a finish signal left over from an earlier load does not count
  // while the view still shows another address, and the address alone may change before the load
  // ends. The signal's success flag is not looked at.
  return WaitFor([&] { return !finished.isEmpty() && view->url().toString() == address; });
}

// The file goes into the fixture's data folder, whose path must already end in a separator because
// the name is simply appended. The title is put into the HTML unescaped, so it must not contain
// markup.
std::string WriteLocalPage(CProgramFixture& program, const std::string& name, const std::string& title) {
  const std::string path = program.DataDir() + name;
  marvik::test::WriteFileBytes(path, "<html><head><title>" + title + "</title></head><body>x</body></html>");
  return path;
}

// The File menu of the menu bar that is showing.
QMenu* VisibleFileMenu(CMainFrame& frame) {
  for (QAction* action : frame.menuBar()->actions()) {
    // The menu is found by its place, not by its text: the first visible entry with a submenu is
    // taken, so File has to stay the leftmost one. Entries of a hidden menu set are passed over.
    if (action->isVisible() && action->menu() != nullptr) return action->menu();
  }
  return nullptr;
}

}  // namespace

// Each test builds its own CProgramFixture, so none depends on what another one left behind or on
// their order. Qt Test calls a slot ending in _data first and then runs the slot of the same name
// once for each row it made.
class BrowsingTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void homeCommandFollowsTheHomeSetting_data();
  void homeCommandFollowsTheHomeSetting();
  void backForwardReloadAndStop();
  void printWritesAPdf();
  void printCommandUsesTheSharedPrinterOneAtATime();
  void savePageWritesTheDocument();
  void recentFilesListAndReopen();
  void officialPageOpensInOneNewTab();
  void urlTitlesGiveWayToTheLinkTitle_data();
  void urlTitlesGiveWayToTheLinkTitle();
  void focusingATabShowsItsAddress();
  void statusTextFromAWorker();
  void toolbarAndStatusPanes();
};

void BrowsingTest::homeCommandFollowsTheHomeSetting_data() {
  // The column names and types must match the QFETCH lines of the test, which look them up by name
  // while it runs.
  QTest::addColumn<QString>("homeLine");
  QTest::addColumn<bool>("systemStart");
  QTest::newRow("IE_Setting: the system start page") << QStringLiteral("home=IE_Setting") << true;
  QTest::newRow("Original_Setting: HomeURL") << QStringLiteral("home=Original_Setting") << false;
  QTest::newRow("no home key: HomeURL") << QString() << false;
  QTest::newRow("other word (case differs): HomeURL") << QStringLiteral("home=ie_setting") << false;
}

void BrowsingTest::homeCommandFollowsTheHomeSetting() {
  QFETCH(QString, homeLine);
  QFETCH(bool, systemStart);
  CProgramFixture program(HomeIni(homeLine.toStdString(), "{SITE}headers"));
  QVERIFY(program.Start());
  // HomeURL is set in every row, so the IE_Setting row also shows that it is ignored there; in the
  // other rows the same HomeURL is the expected page.
  const QString home = systemStart ? QString::fromLatin1(CMarvik_mView::kSystemStartPage) : SiteUrl(program, "headers");
  CMarvik_mView* view = program.ActiveView();
  QVERIFY2(WaitForUrl(view, home), qPrintable(view->url().toString()));  // the new tab's first page

  // The view has to leave the home page first. Otherwise the wait after the Home command would be
  // met at once by the page already showing, whether or not the command did anything.
  QVERIFY(Load(view, SiteUrl(program, "start.html")));
  QVERIFY(program.Frame().RouteCommand(res::ID_GO_HOME));
  QVERIFY2(WaitForUrl(view, home), qPrintable(view->url().toString()));
}

void BrowsingTest::backForwardReloadAndStop() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CMarvik_mView* view = program.ActiveView();
  const QString start = SiteUrl(program, "start.html");
  const QString headers = SiteUrl(program, "headers");
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(Load(view, headers));

  QVERIFY(frame.RouteCommand(res::ID_GO_BACK));
  QVERIFY2(WaitForUrl(view, start), qPrintable(view->url().toString()));
  QVERIFY(frame.RouteCommand(res::ID_GO_FORWARD));
  QVERIFY2(WaitForUrl(view, headers), qPrintable(view->url().toString()));
  QVERIFY(program.WaitForTitle(kHeadersTitle));

  // The log already holds the earlier visit to this page, so the count is taken just before the
  // reload. The check afterwards wants exactly one more, which shows that the reload went to the
  // server once and was not answered from a cache.
  const int before = RequestCount(program, "/headers");
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  QVERIFY(frame.RouteCommand(res::ID_RELOAD));
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }));
  // The first argument of the first recorded signal is the success flag of the load.
  QVERIFY(finished.first().first().toBool());
  QCOMPARE(RequestCount(program, "/headers"), before + 1);

  // Stop while the server holds the answer back: the load ends unfinished, the page stays.
  QVERIFY(program.Site().SetFault("/articles/1.html", "stall:20000"));
  // Drops the reload's signal, so that first() below speaks of the stopped load.
  finished.clear();
  view->Navigate2(SiteUrl(program, "articles/1.html"));
  // Stop is sent only when the request has reached the server, so that there is a load in progress
  // to break off. Nothing asked for this article before, hence the plain count of 1.
  QVERIFY(WaitFor([&] { return RequestCount(program, "/articles/1.html") == 1; }));
  QVERIFY(frame.RouteCommand(res::ID_STOP));
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }));
  QVERIFY(!finished.first().first().toBool());
  // The stalled page never arrived, so the view's address must be that of the page before it, and
  // the document must keep that page's title.
  QVERIFY2(WaitForUrl(view, headers), qPrintable(view->url().toString()));
  QCOMPARE(view->GetDocument()->GetTitle(), kHeadersTitle);
  program.Site().ClearFaults();
}

void BrowsingTest::printWritesAPdf() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  // Only the presence of a shortcut is checked here. The printing below calls the view directly,
  // so no dialog takes part.
  QVERIFY(!program.Frame().Commands().ActiveShortcuts(res::ID_FILE_PRINT).isEmpty());  // Ctrl+P
  const QString path = QString::fromStdString(program.DataDir() + "page.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(path);
  CMarvik_mView* view = program.ActiveView();
  QSignalSpy finished(view, &QWebEngineView::printFinished);
  view->PrintTo(&printer);
  // The engine prints in the background and reports the end by signal. The local printer has to
  // live until then, and the file is complete only afterwards, so nothing may return early between
  // the start and this wait except by failing.
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }, 60000));
  QVERIFY(finished.first().first().toBool());
  QFile pdf(path);
  QVERIFY(pdf.open(QIODevice::ReadOnly));
  // A PDF file begins with these four bytes, so this tells a real document from an empty or
  // foreign file.
  QCOMPARE(pdf.read(4), QByteArray("%PDF"));
}

// Print (Ctrl+P) prints on the printer that print setup configures. A second print while the
// first still runs in the engine is refused with a message; the first one finishes on its
// printer, and once it has, printing works again.
void BrowsingTest::printCommandUsesTheSharedPrinterOneAtATime() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  QPrinter& printer = program.App().Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  const QString first = QString::fromStdString(program.DataDir() + "first.pdf");
  const QString second = QString::fromStdString(program.DataDir() + "second.pdf");
  // The output file is set before the command, since the dialog is accepted as it comes up and
  // gives no chance to choose one.
  printer.setOutputFileName(first);
  CMarvik_mView* view = program.ActiveView();
  QSignalSpy finished(view, &QWebEngineView::printFinished);
  QVERIFY(frame.RouteCommand(res::ID_FILE_PRINT));  // the print dialog, accepted
  QVERIFY(frame.RouteCommand(res::ID_FILE_PRINT));  // while the first print runs
  const QString busy = QString::fromUtf8(CSharedPrinter::kBusyMessage);
  QVERIFY(WaitFor([&] { return program.Dismisser().Texts().contains(busy); }));
  QVERIFY(frame.RouteCommand(res::ID_FILE_PRINT_SETUP));  // nor is the printer changed meanwhile
  // The count is two because the refused second print gave the first message and print setup gives
  // the other.
  QVERIFY(WaitFor([&] { return program.Dismisser().Texts().count(busy) == 2; }));
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }, 60000));
  QVERIFY(finished.first().first().toBool());

  // The file name changes only after the first job has ended. That the second job writes to the
  // new file shows that it uses the shared printer as it is set at that moment.
  printer.setOutputFileName(second);
  QVERIFY(frame.RouteCommand(res::ID_FILE_PRINT));
  QVERIFY(WaitFor([&] { return finished.size() == 2; }, 60000));
  QVERIFY(finished.last().first().toBool());
  // Kept: the last print is the last thing asked of the engine; nothing comes after it to wait for.
  QTest::qWait(100);  // nothing else arrives from the engine
  // Three print commands were given but only two jobs may report an end: the refused one was
  // dropped, not queued for later. The message count likewise stays at the two from before.
  QCOMPARE(finished.size(), 2);
  QCOMPARE(program.Dismisser().Texts().count(busy), 2);
  for (const QString& path : {first, second}) {
    QFile pdf(path);
    QVERIFY2(pdf.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(pdf.read(4), QByteArray("%PDF"));
  }
}

void BrowsingTest::savePageWritesTheDocument() {
  // With the headers page as home, the first tab opens it by itself and the test needs no
  // navigation of its own.
  CProgramFixture program(HomeIni("home=Original_Setting", "{SITE}headers"));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kHeadersTitle));
  const std::string path = program.DataDir() + "saved.html";
  program.ActiveView()->SavePageTo(QString::fromStdString(path));
  // Saving goes on after the call returns, so the file is read again and again until the title is
  // in it; a file only partly written just keeps the wait going.
  QVERIFY(WaitFor([&] {
    return marvik::test::ReadFileBytes(path).find("<title>Request headers</title>") != std::string::npos;
  }));
}

void BrowsingTest::recentFilesListAndReopen() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CRecentFileList& recent = program.App().RecentFiles();
  QStringList paths;
  for (int i = 1; i <= 5; ++i) {
    paths.append(QString::fromStdString(
        WriteLocalPage(program, "local" + std::to_string(i) + ".html", "Local " + std::to_string(i))));
    QVERIFY(program.App().OpenDocumentFile(paths.back()));
  }
  // The indexes count from zero, so paths[4] is local5.html. Five files were opened and four are
  // kept: paths[0], the oldest, has dropped out.
  QCOMPARE(recent.Files(), (QStringList{paths[4], paths[3], paths[2], paths[1]}));  // four, newest first
  QVERIFY(program.App().OpenDocumentFile(paths[2]));
  // Opening a listed file moves it to the front without a second entry, and the others keep their
  // order: 4,3,2,1 becomes 2,4,3,1.
  QCOMPARE(recent.Files(), (QStringList{paths[2], paths[4], paths[3], paths[1]}));  // re-opened moves up

  QMenu* file = VisibleFileMenu(frame);
  QVERIFY(file != nullptr);
  // The menu is never popped up here, so the signal that a real opening sends is given by hand
  // before the entries are read.
  Q_EMIT file->aboutToShow();
  QStringList entries;
  QAction* second = nullptr;
  for (QAction* action : file->actions()) {
    const int id = action->data().toInt();
    // The four recent-file commands have consecutive ids; everything else in the menu is skipped.
    if (id < res::ID_FILE_MRU_FILE1 || id > res::ID_FILE_MRU_FILE1 + 3) continue;
    if (action->property("grayed").toBool()) {
      QVERIFY(!action->isVisible());  // the placeholder gives way to the files
      continue;
    }
    QVERIFY(action->isVisible() && action->isEnabled());
    entries.append(action->text());
    if (id == res::ID_FILE_MRU_FILE1 + 1) second = action;
  }
  // Each entry is its number with a mnemonic mark, then the full path, in the order of the list.
  QCOMPARE(entries, (QStringList{QStringLiteral("&1 ") + paths[2], QStringLiteral("&2 ") + paths[4],
                                 QStringLiteral("&3 ") + paths[3], QStringLiteral("&4 ") + paths[1]}));

  const struct {
    const char* name;
    std::function<void()> choose;
    QString path;
  } choices[] = {
      {"entry 1 by command", [&] { frame.RouteCommand(res::ID_FILE_MRU_FILE1); }, paths[2]},
      {"entry 2 from the menu", [&] { second->trigger(); }, paths[4]},
  };
  // The order of the choices matters. Entry 1 is already the newest, so opening it changes nothing
  // and entry 2 is still paths[4]. Opening that one gives 4,2,3,1, which leaves paths[1] in fourth
  // place for the missing-file step below.
  for (const auto& choice : choices) {
    const int tabs = int(frame.MdiClient()->subWindowList().size());
    choice.choose();
    // The tab must exist as soon as the command returns, without waiting; only its address may
    // come later.
    QVERIFY2(frame.MdiClient()->subWindowList().size() == tabs + 1, choice.name);
    QVERIFY2(WaitForUrl(frame.GetActiveView(), QUrl::fromLocalFile(choice.path).toString()), choice.name);
  }

  // A listed file that has gone: a message, no tab, and the entry leaves the list.
  QVERIFY(QFile::remove(paths[1]));
  const int tabs = int(frame.MdiClient()->subWindowList().size());
  frame.RouteCommand(res::ID_FILE_MRU_FILE1 + 3);
  // Looks for the path within the message texts, so the wording around it is free, but exactly one
  // message may name the file.
  QVERIFY(WaitFor([&] { return program.Dismisser().Texts().filter(paths[1]).size() == 1; }));
  QCOMPARE(frame.MdiClient()->subWindowList().size(), tabs);
  QVERIFY(!recent.Files().contains(paths[1]));
}

// The program's page is the user guide that comes with it: a local page that loads.
void BrowsingTest::officialPageOpensInOneNewTab() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  CMarvik_mView* first = program.ActiveView();
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(frame.RouteCommand(res::ID_OFFICIAL_PAGE));
  QCOMPARE(frame.MdiClient()->subWindowList().size(), 2);
  CMarvik_mView* view = program.ActiveView();
  QVERIFY(view != first);
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  const QString guide = QStringLiteral("Marvik ユーザーガイド");
  QVERIFY(program.WaitForTitle(guide));
  QVERIFY(view->url().isLocalFile());
  QVERIFY2(view->url().fileName() == QStringLiteral("guide.html"), qPrintable(view->url().toString()));
  // The last signal decides, so an earlier load of the new view that ended without success does no
  // harm as long as the guide itself loads.
  QVERIFY(WaitFor([&] { return !finished.isEmpty() && finished.last().first().toBool(); }));
  QCOMPARE(view->GetDocument()->GetTitle(), guide);
}

void BrowsingTest::urlTitlesGiveWayToTheLinkTitle_data() {
  QTest::addColumn<QString>("linkTitle");
  QTest::addColumn<QString>("pageTitle");
  QTest::addColumn<QString>("tabTitle");
  QTest::newRow("http:// title shows the link title") << "T" << "http://x/" << "T";
  QTest::newRow("https:// title stays") << "T" << "https://x/" << "https://x/";
  QTest::newRow("upper-case scheme stays") << "T" << "HTTP://x/" << "HTTP://x/";
  QTest::newRow("no link title: the text stays") << "" << "http://x/" << "http://x/";
}

void BrowsingTest::urlTitlesGiveWayToTheLinkTitle() {
  QFETCH(QString, linkTitle);
  QFETCH(QString, pageTitle);
  QFETCH(QString, tabTitle);
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMarvik_mView* view = program.ActiveView();
  // Set before the navigation, because it has to be in place when the page's title arrives.
  view->SetLinkTitle(linkTitle);
  const std::string path = WriteLocalPage(program, "titled.html", pageTitle.toStdString());
  view->Navigate2(QString::fromStdString(path));
  QVERIFY(program.WaitForTitle(pageTitle));
  QCOMPARE(view->GetDocument()->GetTitle(), tabTitle);
}

// Choosing a tab while the address bar has the focus moves the focus into that tab's page; the
// address bar shows that tab's address, listed first and once (a tab without a page shows an
// empty field and lists nothing).
void BrowsingTest::focusingATabShowsItsAddress() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  frame.activateWindow();
  // Keyboard focus is given only within an active window, so the focus waits below depend on this.
  QVERIFY(QTest::qWaitForWindowActive(&frame));
  const QString headers = SiteUrl(program, "headers");
  QVERIFY(Load(program.ActiveView(), headers));
  // The server holds the start page back, so the new tab has not loaded anything yet.
  QVERIFY(program.Site().SetFault("/start.html", "stall:20000"));
  QVERIFY(frame.RouteCommand(res::ID_FILE_NEW));
  QVERIFY(program.ActiveView()->url().isEmpty());
  QVERIFY(WaitFor([&] {
    // The tab bar catches up with the open tabs during idle processing, which is run by hand on
    // each try.
    frame.OnIdle();
    return frame.TabBar()->TabCount() == 2;
  }));

  const struct {
    const char* name;
    int tab;
    // The address expected in the field; an empty string stands for a tab that has no page yet.
    QString entry;
  } cases[] = {{"a loaded tab", 0, headers}, {"a tab without a page", 1, QString()}};
  QComboBox* address = frame.AddressBar();
  for (const auto& c : cases) {
    address->lineEdit()->setFocus();
    QVERIFY2(WaitFor([&] { return address->lineEdit()->hasFocus(); }), c.name);
    // Text that belongs to neither tab, so the field can match the expected entry only if it was
    // really rewritten.
    address->lineEdit()->setText(QStringLiteral("typed"));
    const int before = address->count();
    frame.TabBar()->TabCtrl().setCurrentIndex(c.tab);
    CMarvik_mView* view = frame.GetActiveView();
    QVERIFY2(view == static_cast<CChildFrame*>(frame.TabBar()->TabChild(c.tab))->GetActiveView(), c.name);
    view->setFocus();
    QVERIFY2(WaitFor([&] { return address->currentText() == c.entry; }), c.name);
    if (c.entry.isEmpty()) {
      QVERIFY2(address->count() == before, c.name);
    } else {
      QVERIFY2(address->itemText(0) == c.entry, qPrintable(address->itemText(0)));
      // findText gives the first match, so 0 means the address heads the list. It was listed
      // already when the page was loaded, so the unchanged count shows that it was not added a
      // second time.
      QVERIFY2(address->findText(c.entry, Qt::MatchExactly) == 0 && address->count() == before, c.name);
    }
  }
  program.Site().ClearFaults();
}

void BrowsingTest::statusTextFromAWorker() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QStatusBar* bar = frame.StatusBarWidget();
  // The tree bar's first index load ends with "Done"; nothing else writes pane 0 meanwhile.
  if (frame.TreeBar() != nullptr) QVERIFY(WaitFor([&] { return bar->currentMessage() == QStringLiteral("Done"); }));
  // The empty text is a case of its own: it must clear the pane, not leave the previous text
  // standing.
  for (const char* text : {"解析中...", ""}) {
    std::atomic<bool> returned{false};
    // Starts with a text that neither case expects, so the empty case cannot pass without the pane
    // having been read.
    QString shown = QStringLiteral("(unset)");
    // The worker reads the pane right after the call: the text must already be there.
    std::thread worker([&] {
      frame.ShowStatusText(text);
      shown = bar->currentMessage();
      returned = true;
    });
    // The main thread has to keep handling events while the worker is inside the call, since the
    // pane belongs to it. Joining at once could leave the two threads waiting for each other.
    const bool done = WaitFor([&] { return returned.load(); });
    // The join comes before the check because QVERIFY returns on failure, and destroying a thread
    // that is still joinable ends the whole process. It also makes the plain string `shown`
    // readable here.
    worker.join();
    QVERIFY(done);
    QCOMPARE(shown, QString::fromUtf8(text));
  }
  // A fly-by prompt replaces pane 0 and the idle text comes back when it ends.
  QStatusTipEvent tip(QStringLiteral("tip"));
  QApplication::sendEvent(&frame, &tip);
  QCOMPARE(bar->currentMessage(), QStringLiteral("tip"));
  QStatusTipEvent end{QString()};
  QApplication::sendEvent(&frame, &end);
  QCOMPARE(bar->currentMessage(), QStringLiteral("ﾚﾃﾞｨ"));
}

void BrowsingTest::toolbarAndStatusPanes() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QList<int> ids;
  for (QAction* action : frame.ToolBarWidget()->actions()) {
    // Separators are noted as 0, so the comparison after the loop covers the grouping as well as
    // the order of the buttons.
    ids.append(action->isSeparator() ? 0 : action->data().toInt());
    if (action->isSeparator()) continue;
    QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
    // The string table writes "&" as "&&"; the tooltip shows one.
    const QString tip = QString::fromStdString(res::PromptTooltip(action->data().toInt()));
    // The replacement works on a copy, because replace() changes the string it is called on. The
    // test for an empty tip keeps a button with no text at all from passing as equal.
    QVERIFY2(!tip.isEmpty() && action->toolTip() == QString(tip).replace(QStringLiteral("&&"), QStringLiteral("&")),
             qPrintable(action->objectName()));
  }
  QCOMPARE(ids, (QList<int>{res::ID_FILE_NEW, 0, res::ID_GO_BACK, res::ID_GO_FORWARD, res::ID_STOP, res::ID_RELOAD,
                            res::ID_GO_HOME, 0, res::ID_TREE_BY_DATE, res::ID_TREE_BY_SOURCE,
                            res::ID_TREE_BY_DATE_SOURCE, res::ID_TREE_RELOAD, 0, res::ID_APP_ABOUT}));

  // What the pointer over a button shows: the tooltip, and the prompt in the status bar.
  const struct {
    int id;
    QString tooltip;
    QString prompt;
  } shown[] = {{res::ID_TREE_BY_DATE_SOURCE, QStringLiteral("日付&ソース別"), QStringLiteral("日付&ソース別で表示する")},
               {res::ID_TREE_BY_SOURCE, QStringLiteral("ソース別"), QStringLiteral("ソース別で表示する")}};
  for (const auto& c : shown) {
    QAction* action = nullptr;
    for (QAction* candidate : frame.ToolBarWidget()->actions()) {
      if (candidate->data().toInt() == c.id) action = candidate;
    }
    QVERIFY(action != nullptr);
    QWidget* button = frame.ToolBarWidget()->widgetForAction(action);
    QVERIFY(button != nullptr);
    // The event carries the same point twice, relative to the button and on the screen, as a real
    // hover would.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(button, &help);
    QVERIFY(WaitFor([] { return QToolTip::isVisible(); }));
    QCOMPARE(QToolTip::text(), c.tooltip);
    // Hidden before the next round, whose wait for a visible tooltip would otherwise be met by
    // this one.
    QToolTip::hideText();
    // Sends the action's prompt as a status tip to the toolbar, from where it has to reach the
    // frame's status bar.
    action->showStatusText(frame.ToolBarWidget());
    QCOMPARE(frame.StatusBarWidget()->currentMessage(), c.prompt);
  }

  QStatusBar* bar = frame.StatusBarWidget();
  QList<QLabel*> panes = bar->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
  // The indicator panes, named by their string ids (the zoom pane shows only while zoomed).
  panes.removeIf([](QLabel* p) {
    bool isId = false;
    p->objectName().toInt(&isId);
    return !isId;
  });
  QVERIFY(WaitFor([&] { return std::all_of(panes.begin(), panes.end(), [](QLabel* p) { return p->isVisible(); }); }));
  // The order in which the labels are found need not be their order on screen, so they are sorted
  // from left to right before the texts are compared.
  std::sort(panes.begin(), panes.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
  QStringList texts;
  for (QLabel* pane : panes) texts.append(pane->text());
  QCOMPARE(texts, (QStringList{QStringLiteral("ｶﾅ"), QStringLiteral("CAP"), QStringLiteral("NUM"),
                               QStringLiteral("SCRL")}));
  QVERIFY(panes.first()->x() > bar->width() / 2);  // after the message pane, which takes the rest
}

// The .moc file has to be included after this because a class with Q_OBJECT defined in a .cpp file
// needs its generated code in the same file.
MARVIK_GUI_TEST_MAIN(BrowsingTest)

#include "browsing_test.moc"
