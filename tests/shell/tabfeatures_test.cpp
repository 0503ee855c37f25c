// What a reader of many pages expects of the tabs and the page, driven with real key and mouse
// events over the real browser engine against the demo index site: the find bar, the tab keys
// and the strip's mouse, background tabs from links, the tree and the link menu, full screen,
// the load's feedback, and many tabs across the strip.
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/childframe.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/page/findbar.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/shell/tabstrip/tabbarctrl.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"
#include "tools/index-site/fixturepages.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>
#include <QWebEngineHistory>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::SiteUrl;
using marvik::test::WaitFor;

namespace {

const QString kStartTitle = QStringLiteral("Orvantis demo");
const QString kFixtureTitle = QStringLiteral("Browsing fixture");
const QString kHeadersTitle = QStringLiteral("Request headers");

// Starts the program and shows the fixture page in its tab; the page's focus widget.
QWidget* StartOnFixture(CProgramFixture& program) {
  if (!program.Start() || !program.WaitForTitle(kStartTitle)) return nullptr;
  program.ActiveView()->Navigate2(SiteUrl(program, "browsing.html"));
  if (!program.WaitForTitle(kFixtureTitle)) return nullptr;
  return FocusPage(program);
}

QVariant Script(CMarvik_mView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->page()->runJavaScript(script, [&](const QVariant& v) {
    result = v;
    done = true;
  });
  WaitFor([&] { return done; });
  return result;
}

// The middle of the element `id` of the page, in the page's widget.
QPoint ElementCentre(CMarvik_mView* view, const char* id) {
  const QVariantList box =
      Script(view, QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                                  "return [r.left+r.width/4, r.top+r.height/2];})()")
                       .arg(QLatin1String(id)))
          .toList();
  return box.size() == 2 ? QPoint(box[0].toInt(), box[1].toInt()) : QPoint();
}

int TabCount(CMainFrame& frame) { return frame.MdiClient()->subWindowList().size(); }

CMarvik_mView* ViewOf(QMdiSubWindow* window) {
  auto* child = qobject_cast<CChildFrame*>(window);
  return child != nullptr ? child->GetActiveView() : nullptr;
}

int CurrentTab(CMainFrame& frame) { return frame.MdiClient()->subWindowList().indexOf(frame.MdiClient()->currentSubWindow()); }

bool ActionEnabled(CMainFrame& frame, int id) {
  frame.OnIdle();
  const auto& actions = frame.Commands().Actions(id);
  return !actions.empty() && actions.front()->isEnabled();
}

QMenu* WaitForPopup() {
  WaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 5000);
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// Opens the page's context menu on the element `id` with a right click and triggers the entry
// of command `id`; false when the menu or the entry did not come.
bool ChooseLinkEntry(CProgramFixture& program, const char* element, int id) {
  CMarvik_mView* view = program.ActiveView();
  QWidget* page = FocusPage(program);
  if (page == nullptr) return false;
  QTest::mouseClick(page, Qt::RightButton, {}, ElementCentre(view, element));
  QMenu* menu = WaitForPopup();
  if (menu == nullptr) return false;
  auto* action = menu->findChild<QAction*>(QString::number(id));
  if (action == nullptr || !action->isEnabled()) {
    menu->close();
    return false;
  }
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
  return WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
}

// Receives what the program hands to the desktop's default browser.
class CUrlCatcher final : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> urls;
 public Q_SLOTS:
  void Open(const QUrl& url) { urls.append(url); }
};

}  // namespace

class TabFeaturesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void findBarCountsTheMatchesOfThePage();
  void tabKeysMoveCloseAndReopen();
  void stripMouseClosesAndOpensTabs();
  void linksOpenInBackgroundTabs();
  void linkMenuCopiesAndHandsToTheDesktop();
  void treeMiddleClickOpensBehind();
  void fullScreenByKeyAndByThePage();
  void closedInFullScreenKeepsTheNormalSize();
  void loadShowsOnTheTabAndTheStatusBar();
  void tenTabsFitAcrossTheStrip();
};

// Ctrl+F in the page opens the bar; typing, F3, Shift+F3, Enter and match case count the
// fixture's matches; a word not there says so; Esc closes the bar and the page has the focus.
void TabFeaturesTest::findBarCountsTheMatchesOfThePage() {
  CProgramFixture program;
  QWidget* page = StartOnFixture(program);
  QVERIFY(page != nullptr);
  CMarvik_mView* view = program.ActiveView();
  QTest::keyClick(page, Qt::Key_F, Qt::ControlModifier);
  CFindBar* bar = view->FindBar();
  QVERIFY(bar->isVisible());
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == bar->TextEdit(); }));

  const QString total = QString::number(marvik::site::kFixtureMarkerCount);
  QTest::keyClicks(bar->TextEdit(), QStringLiteral("marker"));
  QVERIFY2(WaitFor([&] { return bar->MatchText() == QStringLiteral("1 / ") + total; }), qPrintable(bar->MatchText()));
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* expected;
  } steps[] = {{"F3: next", Qt::Key_F3, {}, "2 / "},
               {"Enter: next", Qt::Key_Return, {}, "3 / "},
               {"Shift+F3: previous", Qt::Key_F3, Qt::ShiftModifier, "2 / "},
               {"Shift+F3 past the first wraps", Qt::Key_F3, Qt::ShiftModifier, "1 / "},
               {"Shift+F3 wraps to the last", Qt::Key_F3, Qt::ShiftModifier, "12 / "}};
  for (const auto& s : steps) {
    QTest::keyClick(bar->TextEdit(), s.key, s.modifiers);
    const QString want = QString::fromLatin1(s.expected) + total;
    QVERIFY2(WaitFor([&] { return bar->MatchText() == want; }), qPrintable(QString::fromLatin1(s.name) + QStringLiteral(": ") + bar->MatchText()));
  }

  auto* matchCase = bar->findChild<QCheckBox*>(QStringLiteral("findcase"));
  QTest::mouseClick(matchCase, Qt::LeftButton, {}, QPoint(4, matchCase->height() / 2));
  QVERIFY(matchCase->isChecked());
  QVERIFY2(WaitFor([&] { return bar->MatchText().endsWith(QStringLiteral(" / 7")); }),
           qPrintable(bar->MatchText()));  // "marker" in lower case only

  // Japanese comes from the input method, which commits the converted text.
  bar->TextEdit()->selectAll();
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("検索語"));
  QApplication::sendEvent(bar->TextEdit(), &commit);
  QVERIFY2(WaitFor([&] { return bar->MatchText() == QStringLiteral("1 / 3"); }), qPrintable(bar->MatchText()));

  bar->TextEdit()->selectAll();
  QTest::keyClicks(bar->TextEdit(), QStringLiteral("zzqx"));
  QVERIFY(WaitFor([&] { return bar->MatchText() == QString::fromUtf8(CFindBar::kNotFound); }));

  QTest::keyClick(bar->TextEdit(), Qt::Key_Escape);
  QVERIFY(bar->isHidden());
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == view->focusProxy(); }));

  // F3 from the page with the bar closed opens it again, with its text selected.
  QTest::keyClick(view->focusProxy(), Qt::Key_F3);
  QVERIFY(bar->isVisible());
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == bar->TextEdit(); }));
  QCOMPARE(bar->TextEdit()->selectedText(), QStringLiteral("zzqx"));
}

// Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PgDn and Ctrl+PgUp pressed in the page move along the strip;
// Ctrl+W closes the current tab and Ctrl+Shift+T brings it back with its history.
void TabFeaturesTest::tabKeysMoveCloseAndReopen() {
  CProgramFixture program;
  QVERIFY(StartOnFixture(program) != nullptr);
  CMainFrame& frame = program.Frame();
  for (int i = 0; i < 2; ++i) {
    frame.OpenNewTab();
    QVERIFY(program.WaitForTitle(kStartTitle));
  }
  QCOMPARE(TabCount(frame), 3);
  QCOMPARE(CurrentTab(frame), 2);
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int expected;
  } moves[] = {{"Ctrl+Tab from the last wraps", Qt::Key_Tab, Qt::ControlModifier, 0},
               {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
               {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
               {"Ctrl+Shift+Tab from the first wraps", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
               {"Ctrl+PgDown", Qt::Key_PageDown, Qt::ControlModifier, 0},
               {"Ctrl+PgUp", Qt::Key_PageUp, Qt::ControlModifier, 2}};
  for (const auto& m : moves) {
    QWidget* page = FocusPage(program);
    QVERIFY2(page != nullptr, m.name);
    QTest::keyClick(page, m.key, m.modifiers);
    QVERIFY2(WaitFor([&] { return CurrentTab(frame) == m.expected; }), m.name);
    QVERIFY2(WaitFor([&] {
      frame.OnIdle();
      return frame.TabBar()->TabCtrl().currentIndex() == m.expected;
    }), m.name);
  }

  // The first tab goes from the fixture to the headers page; closed, then reopened, it shows
  // that page again and goes back to the fixture and the start page.
  QTest::keyClick(FocusPage(program), Qt::Key_PageDown, Qt::ControlModifier);
  QVERIFY(WaitFor([&] { return CurrentTab(frame) == 0; }));
  program.ActiveView()->Navigate2(SiteUrl(program, "headers"));
  QVERIFY(program.WaitForTitle(kHeadersTitle));
  QTest::keyClick(FocusPage(program), Qt::Key_W, Qt::ControlModifier);
  QVERIFY(WaitFor([&] { return TabCount(frame) == 2 && frame.TabBar()->TabCount() == 2; }));
  QVERIFY(ActionEnabled(frame, res::ID_REOPEN_TAB));

  QTest::keyClick(FocusPage(program), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
  QVERIFY(WaitFor([&] { return TabCount(frame) == 3 && frame.TabBar()->TabCount() == 3; }));
  QVERIFY(program.WaitForTitle(kHeadersTitle));
  CMarvik_mView* reopened = program.ActiveView();
  // The restored history gives the tab its title before the page's address is committed.
  WaitFor([&] { return reopened->url().toString() == SiteUrl(program, "headers"); });
  QCOMPARE(reopened->url().toString(), SiteUrl(program, "headers"));
  QVERIFY(reopened->history()->canGoBack());
  QCOMPARE(reopened->history()->backItem().url().toString(), SiteUrl(program, "browsing.html"));
  QVERIFY(!ActionEnabled(frame, res::ID_REOPEN_TAB));  // nothing more was closed

  QTest::keyClick(FocusPage(program), Qt::Key_Left, Qt::AltModifier);
  QVERIFY(program.WaitForTitle(kFixtureTitle));
  QTest::keyClick(FocusPage(program), Qt::Key_Left, Qt::AltModifier);
  QVERIFY(program.WaitForTitle(kStartTitle));
  // The engine made the reopened tab's page anew: its requests still carry the tab's headers.
  reopened->Navigate2(SiteUrl(program, "headers?again"));
  QVERIFY(WaitFor([&] { return reopened->url().query() == QStringLiteral("again") && reopened->title() == kHeadersTitle; }));
  const QString shown = Script(reopened, QStringLiteral("document.body.innerText")).toString();
  QVERIFY2(shown.contains(QStringLiteral("User-Agent: Marvik/1.0")), qPrintable(shown));
}

// A middle click on a tab closes that tab, a click on the close box of the current tab closes
// it, and a double click on the strip beside the tabs opens a new tab.
void TabFeaturesTest::stripMouseClosesAndOpensTabs() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  for (int i = 0; i < 2; ++i) frame.OpenNewTab();
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 3; }));
  CTabBarCtrl& strip = frame.TabBar()->TabCtrl();
  QList<QMdiSubWindow*> windows = frame.MdiClient()->subWindowList();
  frame.OnIdle();

  QTest::mouseClick(&strip, Qt::MiddleButton, {}, strip.tabRect(1).center());
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 2; }));
  QCOMPARE(frame.TabBar()->TabChild(0), windows[0]);
  QCOMPARE(frame.TabBar()->TabChild(1), windows[2]);
  QCOMPARE(frame.MdiClient()->currentSubWindow(), windows[2]);  // the current tab stays current

  frame.OnIdle();
  const int current = strip.currentIndex();
  QVERIFY(strip.ShowsCloseBox(current));
  QTest::mouseClick(&strip, Qt::LeftButton, {}, strip.CloseBoxRect(current).center());
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 1; }));
  QCOMPARE(frame.TabBar()->TabChild(0), windows[0]);

  const QPoint beside(strip.tabRect(0).right() + 40, strip.height() / 2);
  QVERIFY(strip.tabAt(beside) < 0 && strip.rect().contains(beside));
  QTest::mouseDClick(&strip, Qt::LeftButton, {}, beside);
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 2; }));
  QVERIFY(program.WaitForTitle(kStartTitle));
}

// A middle click and a Ctrl+click on a link of the page, and the link menu's リンクを新しいタブで開く,
// each open the link in a new tab that is not the current one; the page keeps the focus.
void TabFeaturesTest::linksOpenInBackgroundTabs() {
  CProgramFixture program;
  QWidget* page = StartOnFixture(program);
  QVERIFY(page != nullptr);
  CMainFrame& frame = program.Frame();
  CMarvik_mView* reading = program.ActiveView();
  const struct {
    const char* name;
    std::function<void()> open;
  } ways[] = {
      {"middle click", [&] { QTest::mouseClick(FocusPage(program), Qt::MiddleButton, {}, ElementCentre(reading, "headers")); }},
      {"Ctrl+click", [&] { QTest::mouseClick(FocusPage(program), Qt::LeftButton, Qt::ControlModifier, ElementCentre(reading, "headers")); }},
      {"link menu", [&] { QVERIFY(ChooseLinkEntry(program, "headers", res::ID_LINK_NEW_TAB)); }},
  };
  for (const auto& way : ways) {
    const int before = TabCount(frame);
    way.open();
    QVERIFY2(WaitFor([&] { return TabCount(frame) == before + 1; }), way.name);
    CMarvik_mView* opened = ViewOf(frame.MdiClient()->subWindowList().last());
    QVERIFY2(opened != reading, way.name);
    QVERIFY2(WaitFor([&] { return opened->title() == kHeadersTitle; }), way.name);
    QVERIFY2(program.ActiveView() == reading, way.name);
    frame.OnIdle();
    QCOMPARE(frame.TabBar()->TabChild(frame.TabBar()->TabCtrl().currentIndex()), reading->GetParentFrame());
    QVERIFY2(WaitFor([&] { return QApplication::focusWidget() == reading->focusProxy(); }), way.name);
    QCOMPARE(reading->url().toString(), SiteUrl(program, "browsing.html"));
  }
}

// リンクのアドレスをコピー puts the link's address on the clipboard; 既定のブラウザで開く hands it
// to the desktop and opens no tab.
void TabFeaturesTest::linkMenuCopiesAndHandsToTheDesktop() {
  CProgramFixture program;
  QVERIFY(StartOnFixture(program) != nullptr);
  CMainFrame& frame = program.Frame();
  QApplication::clipboard()->clear();
  QVERIFY(ChooseLinkEntry(program, "start", res::ID_LINK_COPY));
  QVERIFY(WaitFor([&] { return QApplication::clipboard()->text() == SiteUrl(program, "start.html"); }));

  CUrlCatcher catcher;
  QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
  const int tabs = TabCount(frame);
  const bool chosen = ChooseLinkEntry(program, "headers", res::ID_LINK_EXTERNAL);
  QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
  QVERIFY(chosen);
  QCOMPARE(catcher.urls, QList<QUrl>{QUrl(SiteUrl(program, "headers"))});
  QCOMPARE(TabCount(frame), tabs);
}

// A middle click on an article of the tree opens it behind the current tab; the tree's
// selection and the current tab stay.
void TabFeaturesTest::treeMiddleClickOpensBehind() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  CIndexTreeBar* bar = frame.TreeBar();
  QTreeView* tree = bar->GetTreeCtrl();
  QVERIFY(WaitFor([&] { return !bar->IsLoading() && tree->model()->rowCount() > 0; }));
  tree->expandAll();
  QModelIndex article = tree->model()->index(0, 0);
  while (tree->model()->hasChildren(article)) article = tree->model()->index(0, 0, article);
  tree->scrollTo(article);
  CMarvik_mView* reading = program.ActiveView();
  const QString readingUrl = reading->url().toString();

  QTest::mouseClick(tree->viewport(), Qt::MiddleButton, {}, tree->visualRect(article).center());
  QVERIFY(WaitFor([&] { return TabCount(frame) == 2; }));
  CMarvik_mView* opened = ViewOf(frame.MdiClient()->subWindowList().last());
  QVERIFY(WaitFor([&] { return opened->url().path().startsWith(QStringLiteral("/articles/")); }));
  QCOMPARE(program.ActiveView(), reading);
  QCOMPARE(reading->url().toString(), readingUrl);
  QVERIFY(tree->selectionModel()->selectedIndexes().isEmpty());
  // A middle click on a group opens nothing: the article clicked after it opens the one tab more.
  QTest::mouseClick(tree->viewport(), Qt::MiddleButton, {}, tree->visualRect(tree->model()->index(0, 0)).center());
  QTest::mouseClick(tree->viewport(), Qt::MiddleButton, {}, tree->visualRect(article).center());
  QVERIFY(WaitFor([&] { return TabCount(frame) >= 3; }));
  QVERIFY(WaitFor([&] { return ViewOf(frame.MdiClient()->subWindowList().last())->url().path().startsWith(QStringLiteral("/articles/")); }));
  QCOMPARE(TabCount(frame), 3);
}

// F11 in the page toggles full screen with the bars; the page's own request (a button calling
// requestFullscreen, clicked) hides the bars, and Esc in the page ends it.
void TabFeaturesTest::fullScreenByKeyAndByThePage() {
  CProgramFixture program;
  QWidget* page = StartOnFixture(program);
  QVERIFY(page != nullptr);
  CMainFrame& frame = program.Frame();
  CMarvik_mView* view = program.ActiveView();
  QTest::keyClick(page, Qt::Key_F11);
  QVERIFY(WaitFor([&] { return frame.isFullScreen(); }));
  QVERIFY(frame.menuBar()->isVisible());
  QTest::keyClick(FocusPage(program), Qt::Key_F11);
  QVERIFY(WaitFor([&] { return !frame.isFullScreen(); }));

  QTest::mouseClick(FocusPage(program), Qt::LeftButton, {}, ElementCentre(view, "full"));
  QVERIFY(WaitFor([&] { return frame.isFullScreen() && frame.FullScreen().IsPageFullScreen(); }));
  QVERIFY(!frame.menuBar()->isVisible());
  QVERIFY(!frame.TabBar()->isVisible());
  QVERIFY(!frame.statusBar()->isVisible());
  QVERIFY(WaitFor([&] { return Script(view, QStringLiteral("document.fullscreenElement !== null")).toBool(); }));

  QTest::keyClick(FocusPage(program), Qt::Key_Escape);
  QVERIFY(WaitFor([&] { return !frame.isFullScreen() && !frame.FullScreen().IsPageFullScreen(); }));
  QVERIFY(frame.menuBar()->isVisible());
  QVERIFY(frame.TabBar()->isVisible());
  QVERIFY(frame.TreeBar()->isVisible());
  QVERIFY(WaitFor([&] { return Script(view, QStringLiteral("document.fullscreenElement === null")).toBool(); }));
}

// A window closed while in full screen (F11) comes back at its normal size, not the screen's.
void TabFeaturesTest::closedInFullScreenKeepsTheNormalSize() {
  CProgramFixture program;
  QWidget* page = StartOnFixture(program);
  QVERIFY(page != nullptr);
  CMainFrame& frame = program.Frame();
  frame.showNormal();
  frame.resize(600, 400);
  QVERIFY(WaitFor([&] { return frame.size() == QSize(600, 400); }));
  QTest::keyClick(FocusPage(program), Qt::Key_F11);
  QVERIFY(WaitFor([&] { return frame.isFullScreen() && frame.size() != QSize(600, 400); }));
  frame.close();
  const std::string ini = marvik::test::ReadFileBytes(program.DataDir() + "data.ini");
  QVERIFY2(ini.find("BrowseSizeX=600\r\n") != std::string::npos, ini.c_str());
  QVERIFY(ini.find("BrowseSizeY=400\r\n") != std::string::npos);
}

// While a page loads its tab has the busy mark, the status bar its progress and stop is
// enabled; after it none of them. Back and forward follow the history; the link under the mouse
// shows its address in the status bar.
void TabFeaturesTest::loadShowsOnTheTabAndTheStatusBar() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  CMarvik_mView* view = program.ActiveView();
  CTabBarCtrl& strip = frame.TabBar()->TabCtrl();
  QVERIFY(WaitFor([&] { return !view->IsLoading(); }));
  QVERIFY(!ActionEnabled(frame, res::ID_GO_BACK));
  QVERIFY(!ActionEnabled(frame, res::ID_GO_FORWARD));
  QVERIFY(!ActionEnabled(frame, res::ID_STOP));
  QVERIFY(!strip.IsTabBusy(0));
  QVERIFY(!frame.PageProgressWidget()->isVisible());

  QVERIFY(program.Site().SetFault("/browsing.html", "stall:20000"));
  view->Navigate2(SiteUrl(program, "browsing.html"));
  QVERIFY(WaitFor([&] { return program.Site().ReadLog().find("/browsing.html") != std::string::npos; }));
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return strip.IsTabBusy(0) && frame.PageProgressWidget()->isVisible();
  }));
  QVERIFY(ActionEnabled(frame, res::ID_STOP));
  QTest::keyClick(FocusPage(program), Qt::Key_Escape);
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return !strip.IsTabBusy(0) && !frame.PageProgressWidget()->isVisible();
  }));
  QVERIFY(!ActionEnabled(frame, res::ID_STOP));
  program.Site().ClearFaults();

  view->Navigate2(SiteUrl(program, "browsing.html"));
  QVERIFY(program.WaitForTitle(kFixtureTitle));
  QVERIFY(WaitFor([&] { return ActionEnabled(frame, res::ID_GO_BACK); }));
  QVERIFY(!ActionEnabled(frame, res::ID_GO_FORWARD));
  QTest::keyClick(FocusPage(program), Qt::Key_Left, Qt::AltModifier);
  QVERIFY(program.WaitForTitle(kStartTitle));
  QVERIFY(WaitFor([&] { return ActionEnabled(frame, res::ID_GO_FORWARD); }));
  QTest::keyClick(FocusPage(program), Qt::Key_Right, Qt::AltModifier);
  QVERIFY(program.WaitForTitle(kFixtureTitle));

  QWidget* page = FocusPage(program);
  QTest::mouseMove(page, ElementCentre(view, "headers"));
  QVERIFY2(WaitFor([&] { return frame.StatusBarWidget()->currentMessage() == SiteUrl(program, "headers"); }),
           qPrintable(frame.StatusBarWidget()->currentMessage()));
}

// Ten tabs with long titles fit across a window 1024 pixels wide: each at most the strip's
// width, its label elided, its whole title as its tooltip; the hovered tab shows a close box
// that closes it.
void TabFeaturesTest::tenTabsFitAcrossTheStrip() {
  CProgramFixture program;
  QVERIFY(program.Start());
  QVERIFY(program.WaitForTitle(kStartTitle));
  CMainFrame& frame = program.Frame();
  frame.showNormal();
  frame.resize(1024, 768);
  CTabBarCtrl& strip = frame.TabBar()->TabCtrl();
  // Alone in the strip, a tab with a long title is wider than the cap that lets ten fit.
  Script(program.ActiveView(), QStringLiteral("document.title = 'A long page title number 0 that no tab can show whole'"));
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return strip.tabToolTip(0).startsWith(QStringLiteral("A long page title number 0"));
  }));
  QVERIFY2(strip.tabRect(0).width() > 200, qPrintable(QString::number(strip.tabRect(0).width())));
  for (int i = 1; i < 10; ++i) frame.OpenNewTab();
  const QList<QMdiSubWindow*> windows = frame.MdiClient()->subWindowList();
  QCOMPARE(windows.size(), 10);
  for (int i = 0; i < windows.size(); ++i) {
    CMarvik_mView* view = ViewOf(windows[i]);
    if (i > 0) QVERIFY(WaitFor([&] { return view->title() == kStartTitle; }));  // the first has its title
    Script(view, QStringLiteral("document.title = 'A long page title number %1 that no tab can show whole'").arg(i));
  }
  QVERIFY(WaitFor([&] {
    frame.OnIdle();
    return strip.tabToolTip(9).startsWith(QStringLiteral("A long page title number 9"));
  }));
  QVERIFY(WaitFor([&] { return strip.tabRect(9).right() < strip.width(); }));
  for (int i = 0; i < strip.count(); ++i) {
    QVERIFY(strip.tabRect(i).width() <= strip.MaxTabWidth());
    QVERIFY(strip.tabRect(i).width() <= 1024 / 10);
    QCOMPARE(strip.tabToolTip(i), QStringLiteral("A long page title number %1 that no tab can show whole").arg(i));
  }

  const int hovered = 3;
  QVERIFY(!strip.ShowsCloseBox(hovered));
  QTest::mouseMove(&strip, strip.tabRect(hovered).center());
  QVERIFY(WaitFor([&] { return strip.ShowsCloseBox(hovered); }));
  QVERIFY(strip.ShowsCloseBox(strip.currentIndex()));
  const QImage image = strip.grab().toImage();
  const QRect box = strip.CloseBoxRect(hovered);
  bool crossInk = false;  // the cross in the label's dark grey
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      crossInk = crossInk || (qAbs(c.red() - 50) < 40 && qAbs(c.green() - 50) < 40 && qAbs(c.blue() - 50) < 40);
    }
  }
  QVERIFY(crossInk);
  QTest::mouseClick(&strip, Qt::LeftButton, {}, box.center());
  QVERIFY(WaitFor([&] { return frame.TabBar()->TabCount() == 9; }));
  QVERIFY(!frame.MdiClient()->subWindowList().contains(windows[hovered]));
}

MARVIK_GUI_TEST_MAIN(TabFeaturesTest)

#include "tabfeatures_test.moc"
