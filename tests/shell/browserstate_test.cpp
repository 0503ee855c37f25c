// What the program keeps between runs in its state database, met as a user meets it: the zoom
// keys and Ctrl+wheel over the page, the address bar's keys and drop-down history, each checked
// again after a second start on the same data folder. Real key and wheel events go to the
// focused widget, against the demo index site and the real browser engine.
#include "marvik/platform/programpath.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/session/sessionkeeper.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/state/statedatabase.h"
#include "tests/shell/guitestsupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QProcess>
#include <QStatusBar>
#include <QTest>
#include <QWebEngineHistory>
#include <QWheelEvent>
#include <cmath>
#include <sqlite3.h>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::SiteUrl;
using marvik::test::StartWithFocusInPage;
using marvik::test::WaitFor;

namespace {

const QString kStartTitle = QStringLiteral("Orvantis demo");

// Closes the program's window as the user does and waits until it is gone, its state written.
bool Quit(CProgramFixture& program) {
  QPointer<CMainFrame> frame = program.App().MainFrame();
  frame->close();
  return WaitFor([&] { return frame.isNull(); });
}

// The page's CSS width, as the page's own script sees it.
int InnerWidth(CMarvik_mView* view) {
  int width = -1;
  view->page()->runJavaScript(QStringLiteral("window.innerWidth"), [&](const QVariant& v) { width = v.toInt(); });
  WaitFor([&] { return width >= 0; });
  return width;
}

// Waits until the page is laid out at `percent` of `base` CSS pixels (one pixel of rounding).
bool WaitForWidthAt(CMarvik_mView* view, int base, int percent) {
  const int expected = static_cast<int>(std::lround(base * 100.0 / percent));
  return WaitFor([&] { return std::abs(InnerWidth(view) - expected) <= 1; }, 5000);
}

QLabel* ZoomPane(CMainFrame& frame) { return frame.StatusBarWidget()->findChild<QLabel*>(QStringLiteral("zoom")); }

// True when the status bar shows `percent` the way it should: hidden at 100 %.
bool PaneShows(CMainFrame& frame, int percent) {
  frame.OnIdle();
  QLabel* pane = ZoomPane(frame);
  if (pane == nullptr) return false;
  if (percent == 100) return pane->isHidden();
  return !pane->isHidden() && pane->text() == QStringLiteral("%1%").arg(percent);
}

void CtrlWheel(QWidget* target, int notches) {
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(target, &wheel);
}

int CountOf(QComboBox* combo, const QString& text) {
  int count = 0;
  for (int i = 0; i < combo->count(); ++i) count += combo->itemText(i) == text ? 1 : 0;
  return count;
}

// Types `address` into the address bar and presses Enter; waits for the page to arrive.
bool TypeAddress(CProgramFixture& program, const QString& address) {
  QLineEdit* edit = program.Frame().AddressBar()->lineEdit();
  edit->setFocus();
  edit->setText(address);
  QTest::keyClick(edit, Qt::Key_Return);
  return WaitFor([&] { return program.ActiveView()->url().toString() == address; });
}

CMarvik_mView* TabView(CMainFrame& frame, int index) {
  auto* child = qobject_cast<CChildFrame*>(frame.TabBar()->TabChild(index));
  return child != nullptr ? child->GetActiveView() : nullptr;
}

bool Load(CMarvik_mView* view, const QString& address) {
  view->Navigate2(address);
  return WaitFor([&] { return view->url().toString() == address && !view->page()->isLoading(); });
}

// The rows of the saved session, read from the database file as another program would; -1 while
// it cannot be read.
int SavedTabCount(const std::string& dataDir) {
  sqlite3* db = nullptr;
  const std::string path = dataDir + CStateDatabase::kFileName;
  int count = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM session_tab", -1, &query, nullptr) == SQLITE_OK &&
        sqlite3_step(query) == SQLITE_ROW) {
      count = sqlite3_column_int(query, 0);
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return count;
}

// The address saved for the tab at `position`; "" while it cannot be read.
std::string SavedTabUrl(const std::string& dataDir, int position) {
  sqlite3* db = nullptr;
  const std::string path = dataDir + CStateDatabase::kFileName;
  std::string url;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* query = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT url FROM session_tab ORDER BY position LIMIT 1 OFFSET ?", -1, &query, nullptr) ==
            SQLITE_OK &&
        sqlite3_bind_int(query, 1, position) == SQLITE_OK && sqlite3_step(query) == SQLITE_ROW) {
      url = reinterpret_cast<const char*>(sqlite3_column_text(query, 0));
    }
    sqlite3_finalize(query);
  }
  sqlite3_close(db);
  return url;
}

std::string RestoringDataIni() { return CProgramFixture::DefaultDataIni() + "[Session]\r\nRestore=enable\r\n"; }

// What every restored start shows of the three tabs the session test makes: their order and
// titles, the middle one active and loaded, the first one loading only once chosen, with its back
// and forward history.
void CheckRestoredTabs(CProgramFixture& program, int tabs, int active) {
  CMainFrame& frame = program.Frame();
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return frame.TabBar()->TabCount() == tabs;
  }));
  QVERIFY(WaitFor([&] { return frame.GetActiveView() == TabView(frame, active); }));
  QVERIFY(WaitFor([&] { return !frame.GetActiveView()->url().isEmpty(); }));
  QCOMPARE(frame.TabBar()->TabCtrl().tabText(0), QStringLiteral("Request headers"));
  QCOMPARE(frame.TabBar()->TabCtrl().tabText(2), kStartTitle);
  CMarvik_mView* first = TabView(frame, 0);
  QVERIFY(first->IsWaitingToLoad());
  QVERIFY(first->url().isEmpty());
  QCOMPARE(first->page()->renderProcessPid(), 0);  // a waiting tab costs no renderer process
  frame.TabBar()->TabCtrl().setCurrentIndex(0);  // as a click on the tab does
  QVERIFY(WaitFor([&] { return first->url().toString() == SiteUrl(program, "headers"); }));
  QCOMPARE(first->history()->count(), 3);
  QVERIFY(first->history()->canGoBack());
  QVERIFY(first->history()->canGoForward());
  QCOMPARE(first->history()->forwardItem().url().toString(), SiteUrl(program, "orvantis/"));
}

}  // namespace

class BrowserStateTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void zoomKeysAndWheelScaleThePageAndAreKeptForTheHost();
  void addressKeysFocusTheAddressBarWithItsTextSelected();
  void addressHistoryListsEachAddressOnceAndIsKept();
  void sessionRestoreBringsBackTheTabsWithTheirHistory();
  void sessionIsOffByDefault();
  void damagedStateFileIsReportedAndTheProgramStarts();
  void switchingRestoreOffForgetsTheSavedTabs();
};

void BrowserStateTest::zoomKeysAndWheelScaleThePageAndAreKeptForTheHost() {
  CProgramFixture program;
  QWidget* page = StartWithFocusInPage(program);
  QVERIFY(page != nullptr);
  CMainFrame& frame = program.Frame();
  CMarvik_mView* view = program.ActiveView();
  const int base = InnerWidth(view);
  QVERIFY(base > 100);
  QVERIFY(PaneShows(frame, 100));

  const struct {
    const char* name;
    Qt::Key key;  // Qt::Key_unknown: one notch of Ctrl+wheel, `notches` says which way
    int notches;
    int percent;
  } cases[] = {
      {"Ctrl++", Qt::Key_Plus, 0, 110},   {"Ctrl+=", Qt::Key_Equal, 0, 125}, {"Ctrl+-", Qt::Key_Minus, 0, 110},
      {"Ctrl+-", Qt::Key_Minus, 0, 100},  {"Ctrl+-", Qt::Key_Minus, 0, 90},  {"Ctrl+0", Qt::Key_0, 0, 100},
      {"wheel up", Qt::Key_unknown, 1, 110}, {"wheel down", Qt::Key_unknown, -1, 100},
      {"wheel down", Qt::Key_unknown, -1, 90}, {"Ctrl+-", Qt::Key_Minus, 0, 80},
  };
  for (const auto& c : cases) {
    if (c.key == Qt::Key_unknown) {
      CtrlWheel(view->focusProxy(), c.notches);
    } else {
      QTest::keyClick(view->focusProxy(), c.key, Qt::ControlModifier);
    }
    QVERIFY2(std::lround(view->zoomFactor() * 100) == c.percent, c.name);
    QVERIFY2(WaitForWidthAt(view, base, c.percent), c.name);
    QVERIFY2(PaneShows(frame, c.percent), c.name);
  }
  // The bottom of the range holds.
  for (int i = 0; i < 12; ++i) frame.RouteCommand(res::ID_ZOOM_OUT);
  QCOMPARE(std::lround(view->zoomFactor() * 100), 25L);
  frame.RouteCommand(res::ID_ZOOM_IN);
  frame.RouteCommand(res::ID_ZOOM_IN);
  QCOMPARE(std::lround(view->zoomFactor() * 100), 50L);

  // Another host has its own level; coming back brings the kept one.
  const QString otherHost = QStringLiteral("http://localhost:%1/headers").arg(program.Site().Port());
  view->Navigate2(otherHost);
  QVERIFY(WaitFor([&] { return view->url().host() == QStringLiteral("localhost"); }));
  QCOMPARE(view->zoomFactor(), 1.0);
  view->Navigate2(SiteUrl(program, "start.html"));
  QVERIFY(WaitFor([&] { return view->url().host() == QStringLiteral("127.0.0.1"); }));
  QCOMPARE(std::lround(view->zoomFactor() * 100), 50L);

  // The next start on the same data folder opens the host's pages at that level.
  QVERIFY(Quit(program));
  page = StartWithFocusInPage(program);
  QVERIFY(page != nullptr);
  view = program.ActiveView();
  QCOMPARE(std::lround(view->zoomFactor() * 100), 50L);
  QVERIFY(WaitForWidthAt(view, base, 50));
  QVERIFY(PaneShows(program.Frame(), 50));
}

void BrowserStateTest::addressKeysFocusTheAddressBarWithItsTextSelected() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  QLineEdit* edit = program.Frame().AddressBar()->lineEdit();
  const QString address = program.ActiveView()->url().toString();
  QVERIFY(!address.isEmpty());
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  } cases[] = {{"Ctrl+L", Qt::Key_L, Qt::ControlModifier}, {"F6", Qt::Key_F6, Qt::NoModifier}};
  for (const auto& c : cases) {
    QWidget* page = FocusPage(program);
    QVERIFY2(page != nullptr, c.name);
    edit->deselect();
    QTest::keyClick(page, c.key, c.modifiers);
    QVERIFY2(WaitFor([&] { return edit->hasFocus(); }), c.name);
    QVERIFY2(edit->selectedText() == address, qPrintable(edit->selectedText()));
    // Typing replaces the whole address.
    QTest::keyClick(edit, Qt::Key_X);
    QVERIFY2(edit->text() == QStringLiteral("x"), c.name);
    edit->setText(address);
  }
}

void BrowserStateTest::addressHistoryListsEachAddressOnceAndIsKept() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  const QString start = SiteUrl(program, "start.html");
  const QString headers = SiteUrl(program, "headers");
  const QString archive = SiteUrl(program, "orvantis/");
  for (const QString& address : {headers, archive, headers}) QVERIFY(TypeAddress(program, address));
  QComboBox* combo = program.Frame().AddressBar();
  QCOMPARE(combo->itemText(0), headers);
  QCOMPARE(combo->itemText(1), archive);
  for (const QString& address : {start, headers, archive}) QCOMPARE(CountOf(combo, address), 1);

  // Choosing an entry of the drop-down with the keyboard goes there.
  combo->setFocus();
  combo->showPopup();
  QAbstractItemView* list = combo->view();
  QVERIFY(WaitFor([&] { return list->isVisible(); }));
  list->setCurrentIndex(combo->model()->index(0, 0));
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Return);
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == archive; }));
  QCOMPARE(combo->itemText(0), archive);
  QCOMPARE(CountOf(combo, archive), 1);

  // The field losing the focus with a listed address typed in it goes nowhere.
  combo->lineEdit()->setFocus();
  combo->lineEdit()->setText(start);
  program.ActiveView()->setFocus();
  // Back from there goes to the page before the archive: the focus change added no page. Forward
  // again, the archive is the latest address once more.
  program.ActiveView()->back();
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == headers; }));
  program.ActiveView()->forward();
  QVERIFY(WaitFor([&] { return program.ActiveView()->url().toString() == archive; }));

  QVERIFY(Quit(program));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  combo = program.Frame().AddressBar();
  QCOMPARE(combo->itemText(0), start);  // this start's own page
  QCOMPARE(combo->itemText(1), archive);
  QCOMPARE(combo->itemText(2), headers);
  for (const QString& address : {start, headers, archive}) QCOMPARE(CountOf(combo, address), 1);
}

void BrowserStateTest::sessionRestoreBringsBackTheTabsWithTheirHistory() {
  CProgramFixture program(RestoringDataIni());
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  // Tab 1: start, headers, archive, then back to headers. Tab 2: start, archive. Tab 3: start.
  CMarvik_mView* first = program.ActiveView();
  QVERIFY(Load(first, SiteUrl(program, "headers")));
  QVERIFY(Load(first, SiteUrl(program, "orvantis/")));
  first->back();
  QVERIFY(WaitFor([&] { return first->url().toString() == SiteUrl(program, "headers"); }));
  QVERIFY(frame.RouteCommand(res::ID_FILE_NEW));
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMarvik_mView* second = program.ActiveView();
  QVERIFY(Load(second, SiteUrl(program, "orvantis/")));
  QVERIFY(frame.RouteCommand(res::ID_FILE_NEW));
  QVERIFY(program.WaitForTitle(kStartTitle));
  frame.MdiClient()->setActiveSubWindow(second->GetParentFrame());
  QVERIFY(Quit(program));

  // A start that never shows the first tab saves it again as it was restored, with its back and
  // forward history, after a change in the active tab and at the end.
  QVERIFY(program.Start());
  QVERIFY(WaitFor([&] {
    program.Frame().OnIdle();
    return program.Frame().TabBar()->TabCount() == 3 && program.Frame().GetActiveView() == TabView(program.Frame(), 1);
  }));
  QVERIFY(Load(TabView(program.Frame(), 1), SiteUrl(program, "orvantis/?saved")));
  QVERIFY(WaitFor([&] { return SavedTabUrl(program.DataDir(), 1) == SiteUrl(program, "orvantis/?saved").toStdString(); }));
  QVERIFY(TabView(program.Frame(), 0)->IsWaitingToLoad());
  QVERIFY(Quit(program));

  QVERIFY(program.Start());
  CheckRestoredTabs(program, 3, 1);
  if (QTest::currentTestFailed()) return;
  QVERIFY(TabView(program.Frame(), 1)->history()->canGoBack());
  // The engine made the restored tab's page anew: its requests still carry the tab's headers.
  CMarvik_mView* restored = TabView(program.Frame(), 1);
  QVERIFY(Load(restored, SiteUrl(program, "headers?again")));
  QVERIFY(WaitFor([&] { return restored->title() == QStringLiteral("Request headers"); }));
  QString shown;
  restored->page()->toPlainText([&](const QString& text) { shown = text; });
  QVERIFY(WaitFor([&] { return !shown.isEmpty(); }));
  QVERIFY2(shown.contains(QStringLiteral("User-Agent: Marvik/1.0")), qPrintable(shown));
  QVERIFY(Quit(program));

  // The real program restores them too, opens one more tab and is killed a moment later: the
  // next start has all four, the new one active.
  QProcess killed;
  killed.setProcessChannelMode(QProcess::ForwardedChannels);
  killed.start(QString::fromStdString(marvik::ProgramDirectory() + "marvik"), {SiteUrl(program, "headers?fourth")});
  QVERIFY(killed.waitForStarted());
  QVERIFY(WaitFor([&] { return SavedTabCount(program.DataDir()) == 4; }, 60000));
  killed.kill();  // SIGKILL: nothing runs at exit
  QVERIFY(killed.waitForFinished());
  QCOMPARE(killed.exitStatus(), QProcess::CrashExit);

  QVERIFY(program.Start());
  CheckRestoredTabs(program, 4, 3);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(TabView(program.Frame(), 3)->url().toString(), SiteUrl(program, "headers?fourth"));
}

// Without the setting a start opens the start page alone, whatever the last run had open.
void BrowserStateTest::sessionIsOffByDefault() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(program.Frame().RouteCommand(res::ID_FILE_NEW));
  QVERIFY(WaitFor([&] { return program.Frame().MdiClient()->subWindowList().size() == 2; }));
  QVERIFY(Quit(program));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  // Kept: a save would come from the keeper's own timer of this length; no event marks its absence.
  QTest::qWait(CSessionKeeper::kSaveDelayMs);
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
  QCOMPARE(SavedTabCount(program.DataDir()), 0);
}

// A state file that is not a database is put aside with a message; the program starts on a fresh
// one and keeps what it is given from then on.
void BrowserStateTest::damagedStateFileIsReportedAndTheProgramStarts() {
  CProgramFixture program;
  QVERIFY(marvik::test::WriteFileBytes(program.DataDir() + CStateDatabase::kFileName, "not a database at all"));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(WaitFor([&] { return !program.Dismisser().Texts().isEmpty(); }));
  QVERIFY2(program.Dismisser().Texts().first().contains(QStringLiteral("壊れていた")),
           qPrintable(program.Dismisser().Texts().first()));
  program.Frame().RouteCommand(res::ID_ZOOM_IN);
  QVERIFY(Quit(program));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  QCOMPARE(std::lround(program.ActiveView()->zoomFactor() * 100), 110L);
  QCOMPARE(program.Dismisser().Texts().size(), 1);
}

// Tabs saved while restoring was on neither come back nor stay stored once it is off, so that
// switching it on again later brings back no stale tabs.
void BrowserStateTest::switchingRestoreOffForgetsTheSavedTabs() {
  CProgramFixture program(RestoringDataIni());
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(program.Frame().RouteCommand(res::ID_FILE_NEW));
  QVERIFY(Quit(program));
  QCOMPARE(SavedTabCount(program.DataDir()), 2);
  QVERIFY(marvik::test::WriteFileBytes(program.DataDir() + "data.ini",
                                       program.WithSite(CProgramFixture::DefaultDataIni() +
                                                        "[Session]\r\nRestore=disable\r\n")));
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  QCOMPARE(program.Frame().MdiClient()->subWindowList().size(), 1);
  QVERIFY(WaitFor([&] { return SavedTabCount(program.DataDir()) == 0; }));
}

MARVIK_GUI_TEST_MAIN(BrowserStateTest)
#include "browserstate_test.moc"
