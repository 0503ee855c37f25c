// The menus and the accelerator keys pressed while the keyboard focus is inside a web page: real
// key events to the page's own focus widget (the browser engine's render widget), against the
// demo index site. The page keeps the keys a text field needs.
#include "marvik/dialogs/debugdlg.h"
#include "marvik/res/resourceids.h"
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/commandactions.h"
#include "marvik/shell/frame/mainframe.h"
#include "marvik/shell/page/browserview.h"
#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/tree/indextreebar.h"
#include "tests/shell/guitestsupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <functional>

using marvik::test::CProgramFixture;
using marvik::test::FocusPage;
using marvik::test::SiteUrl;
using marvik::test::StartWithFocusInPage;
using marvik::test::WaitFor;

namespace {

const QString kStartTitle = QStringLiteral("Orvantis demo");

QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

// The value of the page's first text field, read by the page's own script.
QString FirstFieldValue(CMarvik_mView* view) {
  QString value;
  bool done = false;
  view->page()->runJavaScript(QStringLiteral("document.querySelector('input').value"), [&](const QVariant& v) {
    value = v.toString();
    done = true;
  });
  WaitFor([&] { return done; });
  return value;
}

bool RunScript(CMarvik_mView* view, const QString& script) {
  bool done = false;
  view->page()->runJavaScript(script, [&](const QVariant&) { done = true; });
  return WaitFor([&] { return done; });
}

// Puts the focus into the page's first text field (its text selected) and returns the page's
// focus widget.
QWidget* FocusFirstField(CProgramFixture& program) {
  QWidget* page = FocusPage(program);
  if (page == nullptr) return nullptr;
  CMarvik_mView* view = program.ActiveView();
  if (!RunScript(view, QStringLiteral("var f = document.querySelector('input'); f.focus(); f.select();"))) {
    return nullptr;
  }
  bool inField = false;
  WaitFor([&] {
    RunScript(view, QString());
    view->page()->runJavaScript(QStringLiteral("document.activeElement === document.querySelector('input')"),
                                [&](const QVariant& v) { inField = v.toBool(); });
    return inField;
  });
  return inField ? page : nullptr;
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void menuMnemonicsOpenTheirMenusAtTheFirstPress();
  void altFThenXEndsTheProgram();
  void altEThenEOpensTheSettings();
  void altDThenVOpensTheDebugWindow();
  void acceleratorsWorkOverThePage();
  void historyAndStopKeysOverThePage();
  void textFieldKeepsItsKeys();
  void treeBarKeyAfterItsCloseBox();
};

// Every popup of the menu bar opens with its Alt+letter at the first press: with the focus in the
// page, and without a tab (the other menu) with the focus in the tree.
void KeyboardTest::menuMnemonicsOpenTheirMenusAtTheFirstPress() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  CMainFrame& frame = program.Frame();
  const struct {
    Qt::Key key;
    const char* title;
    bool withoutTab;
  } cases[] = {{Qt::Key_F, "ﾌｧｲﾙ(&F)", true},   {Qt::Key_E, "編集(&E)", true},  {Qt::Key_V, "表示(&V)", true},
               {Qt::Key_G, "移動(&G)", false},  {Qt::Key_W, "ｳｨﾝﾄﾞｳ(&W)", false}, {Qt::Key_H, "ﾍﾙﾌﾟ(&H)", true},
               {Qt::Key_D, "&Debug", true}};
  const auto opens = [&](const std::function<QWidget*()>& focus, Qt::Key key, const QString& title) {
    QWidget* target = focus();
    if (target == nullptr) return false;
    QTest::keyClick(target, key, Qt::AltModifier);
    if (!WaitFor([] { return OpenPopup() != nullptr; }, 3000)) return false;
    QMenu* menu = OpenPopup();
    const bool right = menu->title() == title && frame.menuBar()->actions().contains(menu->menuAction());
    menu->close();
    return WaitFor([] { return OpenPopup() == nullptr; }) && right;
  };
  for (const auto& c : cases) QVERIFY2(opens([&] { return FocusPage(program); }, c.key, QString::fromUtf8(c.title)), c.title);

  frame.MdiClient()->closeAllSubWindows();
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().isEmpty(); }));
  frame.OnIdle();
  QTreeView* tree = frame.TreeBar()->GetTreeCtrl();
  const auto focusTree = [&]() -> QWidget* {
    tree->setFocus(Qt::MouseFocusReason);
    return WaitFor([&] { return QApplication::focusWidget() == tree; }) ? tree : nullptr;
  };
  for (const auto& c : cases) {
    if (c.withoutTab) QVERIFY2(opens(focusTree, c.key, QString::fromUtf8(c.title)), c.title);
  }
}

void KeyboardTest::altFThenXEndsTheProgram() {
  CProgramFixture program;
  QWidget* page = StartWithFocusInPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_F, Qt::AltModifier);
  QVERIFY(WaitFor([] { return OpenPopup() != nullptr; }, 3000));
  QTest::keyClick(OpenPopup(), Qt::Key_X);
  QVERIFY(WaitFor([&] { return program.App().MainFrame() == nullptr; }));
}

void KeyboardTest::altEThenEOpensTheSettings() {
  CProgramFixture program;
  QWidget* page = StartWithFocusInPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_E, Qt::AltModifier);
  QVERIFY(WaitFor([] { return OpenPopup() != nullptr; }, 3000));
  // The sheet is modal; the fixture closes it and keeps its title.
  QTest::keyClick(OpenPopup(), Qt::Key_E);
  QVERIFY(WaitFor([&] { return program.Dismisser().Texts().contains(QStringLiteral("設定")); }));
}

void KeyboardTest::altDThenVOpensTheDebugWindow() {
  CProgramFixture program;
  QWidget* page = StartWithFocusInPage(program);
  QVERIFY(page != nullptr);
  QTest::keyClick(page, Qt::Key_D, Qt::AltModifier);
  QVERIFY(WaitFor([] { return OpenPopup() != nullptr; }, 3000));
  QTest::keyClick(OpenPopup(), Qt::Key_V);
  QVERIFY(WaitFor([&] {
    auto* dialog = program.Frame().findChild<CDebugDlg*>();
    return dialog != nullptr && dialog->isVisible();
  }));
}

// Keys of the accelerator table that act on the frame, each pressed in the page.
void KeyboardTest::acceleratorsWorkOverThePage() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  CMainFrame& frame = program.Frame();
  frame.OnIdle();

  // Ctrl+N: a new tab, which becomes the active one.
  const int tabs = frame.MdiClient()->subWindowList().size();
  QTest::keyClick(FocusPage(program), Qt::Key_N, Qt::ControlModifier);
  QVERIFY(WaitFor([&] { return frame.MdiClient()->subWindowList().size() == tabs + 1; }));
  QVERIFY(program.WaitForTitle(kStartTitle));

  // F9 twice: the tree bar hides, then shows again.
  for (const bool hidden : {true, false}) {
    QTest::keyClick(FocusPage(program), Qt::Key_F9);
    QCOMPARE(frame.TreeBar()->isHidden(), hidden);
  }

  // F8: the focus goes from the page to the tree.
  QTest::keyClick(FocusPage(program), Qt::Key_F8);
  QVERIFY(WaitFor([&] { return QApplication::focusWidget() == frame.TreeBar()->GetTreeCtrl(); }));

  // Ctrl+R: the page is loaded again.
  QSignalSpy finished(program.ActiveView(), &QWebEngineView::loadFinished);
  QTest::keyClick(FocusPage(program), Qt::Key_R, Qt::ControlModifier);
  QVERIFY(WaitFor([&] { return !finished.isEmpty(); }));
}

// Alt+Left, Alt+Right, Alt+Home and Esc pressed in the page.
void KeyboardTest::historyAndStopKeysOverThePage() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  CMarvik_mView* view = program.ActiveView();
  const QString start = SiteUrl(program, "start.html");
  const QString headers = SiteUrl(program, "headers");
  view->Navigate2(headers);
  QVERIFY(program.WaitForTitle(QStringLiteral("Request headers")));

  const struct {
    const char* name;
    Qt::Key key;
    QString url;
  } cases[] = {{"Alt+Left goes back", Qt::Key_Left, start},
               {"Alt+Right goes forward", Qt::Key_Right, headers},
               {"Alt+Home goes to the start page", Qt::Key_Home, start}};
  for (const auto& c : cases) {
    QWidget* page = FocusPage(program);
    QVERIFY2(page != nullptr, c.name);
    QTest::keyClick(page, c.key, Qt::AltModifier);
    QVERIFY2(WaitFor([&] { return view->url().toString() == c.url; }), qPrintable(view->url().toString()));
    QVERIFY2(program.WaitForTitle(c.url == start ? kStartTitle : QStringLiteral("Request headers")), c.name);
  }

  // Esc while the server holds a page back: the load ends unfinished.
  QVERIFY(program.Site().SetFault("/articles/1.html", "stall:20000"));
  QSignalSpy finished(view, &QWebEngineView::loadFinished);
  view->Navigate2(SiteUrl(program, "articles/1.html"));
  QVERIFY(WaitFor([&] { return program.Site().ReadLog().find("/articles/1.html") != std::string::npos; }));
  QTest::keyClick(FocusPage(program), Qt::Key_Escape);
  // The end of the load before may still be reported first.
  QVERIFY(WaitFor([&] {
    return std::any_of(finished.begin(), finished.end(), [](const QList<QVariant>& args) { return !args.first().toBool(); });
  }, 5000));
  program.Site().ClearFaults();
}

// In a text field of the page, typing, Ctrl+C and Ctrl+V stay with the field; Alt+Left still
// goes back.
void KeyboardTest::textFieldKeepsItsKeys() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  CMarvik_mView* view = program.ActiveView();
  const QString headers = SiteUrl(program, "headers");
  view->Navigate2(headers);
  QVERIFY(program.WaitForTitle(QStringLiteral("Request headers")));
  view->Navigate2(SiteUrl(program, "start.html"));
  QVERIFY(program.WaitForTitle(kStartTitle));

  QWidget* page = FocusFirstField(program);
  QVERIFY(page != nullptr);
  QTest::keyClicks(page, QStringLiteral("abc"));  // replaces the selected text
  QVERIFY(WaitFor([&] { return FirstFieldValue(view) == QStringLiteral("abc"); }));

  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClick(page, Qt::Key_V, Qt::ControlModifier);
  QVERIFY(WaitFor([&] { return FirstFieldValue(view) == QStringLiteral("abcpasted"); }));

  QVERIFY(RunScript(view, QStringLiteral("document.querySelector('input').select();")));
  QApplication::clipboard()->clear();
  QTest::keyClick(page, Qt::Key_C, Qt::ControlModifier);
  QVERIFY(WaitFor([] { return QApplication::clipboard()->text() == QStringLiteral("abcpasted"); }));

  QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier);
  QVERIFY2(WaitFor([&] { return view->url().toString() == headers; }), qPrintable(view->url().toString()));
}

// After the tree bar's own close box hid it, one F9 brings it back and the check mark follows.
void KeyboardTest::treeBarKeyAfterItsCloseBox() {
  CProgramFixture program;
  QVERIFY(StartWithFocusInPage(program) != nullptr);
  CMainFrame& frame = program.Frame();
  CIndexTreeBar* bar = frame.TreeBar();
  auto* closeBox = bar->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_closebutton"));
  QVERIFY(closeBox != nullptr);
  QTest::mouseClick(closeBox, Qt::LeftButton);
  QVERIFY(bar->isHidden());
  frame.OnIdle();
  QVERIFY(!frame.Commands().Actions(res::ID_VIEW_TREEBAR).front()->isChecked());

  QTest::keyClick(FocusPage(program), Qt::Key_F9);
  QVERIFY(!bar->isHidden());
  frame.OnIdle();
  QVERIFY(frame.Commands().Actions(res::ID_VIEW_TREEBAR).front()->isChecked());
}

MARVIK_GUI_TEST_MAIN(KeyboardTest)

#include "keyboard_test.moc"
