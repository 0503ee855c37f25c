// The tab strip against a real MDI area: tabs follow the child windows, their titles and the
// current child; selecting a tab by hand activates its child; the labels are cut and painted
// the way the strip promises.

#include <QApplication>
#include <QDockWidget>
#include <QFontDatabase>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <functional>

#include "marvik/shell/tabstrip/tabbar.h"
#include "marvik/shell/tabstrip/tabbarctrl.h"
#include "marvik/shell/tabstrip/tabframe.h"

namespace {

// Puts tab frames, strips and bare tab controls through window and mouse actions, then compares
// labels, tab order, current index and the area's current subwindow. Frame-based tests call
// CreateTabBar first, then add children and let the event loop run, because tabs and their titles
// follow the area with a delay. Tests of one widget build a CTabBar or CTabBarCtrl with no area
// around it. Paint checks grab the control into an image and look for label colours with InkBox
// and Near, against positions worked out from font metrics.
QString Repeat(const QString& text, int times) { return text.repeated(times); }

// A shown tab frame with its strip; children are plain subwindows that delete themselves on close.
struct Frame {
  CMDITabFrameWnd wnd;

  Frame() {
    wnd.resize(640, 480);
    wnd.show();
  }
  QMdiArea& area() { return *wnd.MdiClient(); }
  // Dereferences the strip's pointer unchecked, and ctrl(), Labels() and TabChildren() all go
  // through here, so a test calls CreateTabBar before using any of them.
  CTabBar& bar() { return *wnd.TabBar(); }
  CTabBarCtrl& ctrl() { return bar().TabCtrl(); }

  QMdiSubWindow* AddChild(const QString& title) {
    auto* child = new QMdiSubWindow;
    // A subwindow built by hand is not deleted on close unless this is set; tests that wait for a
    // QPointer to turn null after close() depend on it. The area owns the window once it is added,
    // so the returned pointer dangles after a close.
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWidget(new QWidget);
    child->setWindowTitle(title);
    area().addSubWindow(child);
    child->show();
    return child;
  }
  // Adds children and waits until every tab shows its child's title; false if that never happens.
  [[nodiscard]] bool AddChildren(const QStringList& titles, QList<QMdiSubWindow*>& children) {
    for (const QString& title : titles) children.append(AddChild(title));
    // Compares whole lists, so a missing, surplus or misplaced tab keeps it waiting until
    // qWaitFor's default timeout of five seconds. The windows are in `children` even when this
    // returns false.
    return QTest::qWaitFor([&] { return Labels() == titles; });
  }
  QStringList Labels() {
    QStringList labels;
    for (int i = 0; i < ctrl().count(); ++i) labels.append(ctrl().tabText(i));
    return labels;
  }
  // Reads the window kept for each index, where Labels() reads the text. Checking both shows that
  // windows and labels stayed paired after a removal.
  QList<QMdiSubWindow*> TabChildren() {
    QList<QMdiSubWindow*> children;
    for (int i = 0; i < bar().TabCount(); ++i) children.append(bar().TabChild(i));
    return children;
  }
};

// The box around the pixels of `image` inside `area` that `match` accepts.
QRect InkBox(const QImage& image, const QRect& area, const std::function<bool(QColor)>& match) {
  // A null rectangle united with another gives the other, so the first match starts the box.
  // Matches at (3,5) and (7,6) give left 3, top 5, width 5, height 2; with no match the box stays
  // null and isEmpty() is true, which callers test for.
  QRect box;
  // QRect's bottom() and right() name the last row and column inside it, hence <= in both loops.
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (match(image.pixelColor(x, y))) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// Each channel must be within the tolerance by itself, which leaves room for blended glyph edges.
// For blue (0,0,255) and tolerance 40, (30,30,225) passes and (0,0,210) fails, its blue being 45
// off. Alpha is ignored.
bool Near(QColor c, QColor target, int tolerance) {
  return std::abs(c.red() - target.red()) <= tolerance && std::abs(c.green() - target.green()) <= tolerance &&
         std::abs(c.blue() - target.blue()) <= tolerance;
}

}  // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data is called before
// its namesake and fills the table of rows; the namesake then runs once for each row. initTestCase
// runs once, ahead of the tests.
class TabStripTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // Without this font the application default stays. The paint test can take either, since it
    // measures with QFontMetrics of the font it draws with.
    if (QFontDatabase::families().contains(QStringLiteral("IPAPGothic")))
      QApplication::setFont(QFont(QStringLiteral("IPAPGothic"), 9));
  }

  void createTabBar_placesStripUnderBarRowsAboveDocks();
  void addChild_appendsTabShowingTitle_data();
  void addChild_appendsTabShowingTitle();
  void addTab_appendsEmptyTabOnlyForSubWindow();
  void retitledChild_relabelsItsTab();
  void closeMiddleOfThree_keepsOthersInOrder();
  void childLeavingArea_removesItsTab_data();
  void childLeavingArea_removesItsTab();
  void childGoneBeforeEvents_getsNoTab();
  void clickTab_activatesItsChild();
  void activatedChild_selectsItsTab();
  void closingCurrentChild_leavesChoiceToArea();
  void closingCurrentChild_activatesItsNeighbour_data();
  void closingCurrentChild_activatesItsNeighbour();
  void nextPrevTab_data();
  void nextPrevTab();
  void drawnLabel_data();
  void drawnLabel();
  void paint_selectedBlueCentredOthersGreyAtBottom();
  void browserLayout_capsElidesMarksAndCloses();
};

void TabStripTest::createTabBar_placesStripUnderBarRowsAboveDocks() {
  // The using-declaration makes AddBarRow callable from the test as a public member.
  struct BarFrame : CMDITabFrameWnd {
    using CMDITabFrameWnd::AddBarRow;
  } wnd;
  auto* before = new QToolBar(&wnd);
  before->addAction(QStringLiteral("before"));
  wnd.addToolBar(Qt::TopToolBarArea, before);
  // The strip is created between the two toolbars on purpose: the row added afterwards must still
  // end up above it, not below.
  QCOMPARE(wnd.CreateTabBar(), 0);
  auto* after = new QToolBar(&wnd);
  after->addAction(QStringLiteral("after"));
  wnd.AddBarRow(after);
  auto* dock = new QDockWidget(&wnd);
  dock->setWidget(new QWidget);
  wnd.addDockWidget(Qt::LeftDockWidgetArea, dock);
  wnd.resize(640, 480);
  wnd.show();
  QVERIFY(QTest::qWaitForWindowExposed(&wnd));

  QCOMPARE(wnd.TabBar()->objectName(), QStringLiteral("103"));
  QCOMPARE(wnd.TabBar()->TabCtrl().objectName(), QStringLiteral("102"));
  auto* row = wnd.findChild<QToolBar*>(QStringLiteral("103-row"));
  QVERIFY(row);
  // bottom() is the last pixel row inside a rectangle: a bar at 0 that is 30 high has bottom 29,
  // and a strip right under it has top 30.
  QVERIFY(row->geometry().top() >= before->geometry().bottom());
  QVERIFY(row->geometry().top() >= after->geometry().bottom());
  QCOMPARE(row->width(), wnd.width());
  // At a window width of 640 the strip must be wider than 576, so the toolbar holding it may take
  // some margin but may not shrink it to its contents.
  QVERIFY(wnd.TabBar()->width() > wnd.width() * 9 / 10);
  QVERIFY(dock->geometry().top() >= row->geometry().bottom());
  QVERIFY(wnd.MdiClient()->geometry().top() >= row->geometry().bottom());
  // With no tab the strip keeps the height its font gives it.
  QCOMPARE(wnd.TabBar()->height(), wnd.TabBar()->TabCtrl().RowHeight());
  // Guards the comparison above, which would also hold if both heights had collapsed to the same
  // small value.
  QVERIFY(wnd.TabBar()->height() > QFontMetrics(wnd.TabBar()->font()).height());
}

void TabStripTest::addChild_appendsTabShowingTitle_data() {
  QTest::addColumn<bool>("wrapped");
  // addSubWindow(QWidget*) builds the subwindow inside the area: the area hears of it while
  // it is still being constructed.
  QTest::newRow("widget wrapped by the area") << true;
  QTest::newRow("subwindow made first") << false;
}

void TabStripTest::addChild_appendsTabShowingTitle() {
  QFETCH(bool, wrapped);
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> first;
  QVERIFY(f.AddChildren({QStringLiteral("first")}, first));

  QMdiSubWindow* second = nullptr;
  if (wrapped) {
    auto* page = new QWidget;
    page->setWindowTitle(QStringLiteral("second"));
    // The area returns the subwindow it made around the page; the expected label "second" comes
    // from the page's own title.
    second = f.area().addSubWindow(page);
  } else {
    second = f.AddChild(QStringLiteral("second"));
  }
  second->show();
  // Count and windows are compared before the labels, because a tab may exist for a moment before
  // its title arrives.
  QTRY_COMPARE(f.bar().TabCount(), 2);
  QCOMPARE(f.TabChildren(), (QList<QMdiSubWindow*>{first.at(0), second}));
  QTRY_COMPARE(f.Labels(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
}

void TabStripTest::addTab_appendsEmptyTabOnlyForSubWindow() {
  // Locals are destroyed in reverse order, so both subwindows go while the bar still has tabs for
  // them.
  CTabBar bar;
  QWidget plain;
  QMdiSubWindow first;
  QMdiSubWindow second;
  second.setWindowTitle(QStringLiteral("second"));
  // A refused widget yields 0, the same value as the index of a first tab. The return value can't
  // tell the two apart, so TabCount() is checked as well.
  QCOMPARE(bar.AddTab(nullptr), 0);
  QCOMPARE(bar.AddTab(&plain), 0);
  QCOMPARE(bar.TabCount(), 0);
  QCOMPARE(bar.AddTab(&first), 0);
  QCOMPARE(bar.AddTab(&second), 1);
  QCOMPARE(bar.TabCount(), 2);
  // AddTab leaves the label empty even though the window already has a title; the text has to be
  // set separately.
  QCOMPARE(bar.TabCtrl().tabText(1), QString());
  QCOMPARE(bar.TabChild(1), &second);
  QCOMPARE(bar.TabChild(2), nullptr);
}

void TabStripTest::retitledChild_relabelsItsTab() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("a"), QStringLiteral("b")}, children));
  // Makes b current, so the retitling below hits a background child; a strip that followed just
  // the current child's title would fail.
  f.area().setActiveSubWindow(children.at(1));
  // A child in the background gets its page title.
  children.at(0)->setWindowTitle(QStringLiteral("a:1"));
  QTRY_COMPARE(f.Labels(), (QStringList{QStringLiteral("a:1"), QStringLiteral("b")}));
}

void TabStripTest::closeMiddleOfThree_keepsOthersInOrder() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}, children));
  QPointer<QMdiSubWindow> middle = children.at(1);
  middle->close();
  // Deletion on close happens later, from the event loop. Once the pointer is null the tabs are
  // compared without waiting, so the tab must be gone by the time its window is.
  QTRY_VERIFY(!middle);
  QCOMPARE(f.TabChildren(), (QList<QMdiSubWindow*>{children.at(0), children.at(2)}));
  QCOMPARE(f.Labels(), (QStringList{QStringLiteral("one"), QStringLiteral("three")}));
}

void TabStripTest::childLeavingArea_removesItsTab_data() {
  QTest::addColumn<int>("how");
  QTest::newRow("closed") << 0;
  QTest::newRow("deleted") << 1;
  QTest::newRow("taken out of the area") << 2;
}

void TabStripTest::childLeavingArea_removesItsTab() {
  QFETCH(int, how);
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("stays"), QStringLiteral("goes")}, children));
  QMdiSubWindow* goes = children.at(1);
  switch (how) {
    case 0: goes->close(); break;
    case 1: delete goes; break;
    case 2:
      // removeSubWindow gives the window back without a parent and doesn't delete it, so the test
      // has to free it.
      f.area().removeSubWindow(goes);
      goes->deleteLater();
      break;
  }
  QTRY_COMPARE(f.bar().TabCount(), 1);
  QCOMPARE(f.bar().TabChild(0), children.at(0));
  QCOMPARE(f.Labels(), QStringList{QStringLiteral("stays")});
}

void TabStripTest::childGoneBeforeEvents_getsNoTab() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  // No events are processed between adding and deleting, so the window is gone before any delayed
  // work for its tab could run.
  delete f.AddChild(QStringLiteral("short-lived"));
  QMdiSubWindow* away = f.AddChild(QStringLiteral("away"));
  f.area().removeSubWindow(away);
  QScopedPointer<QMdiSubWindow> awayOwner(away);
  // Left and came back before the tab was due: one tab.
  QMdiSubWindow* back = f.AddChild(QStringLiteral("back"));
  f.area().removeSubWindow(back);
  f.area().addSubWindow(back);
  QTRY_COMPARE(f.Labels(), QStringList{QStringLiteral("back")});
  // The wait above ends at the first match. These extra 20 ms let a second, late tab for the same
  // window show up.
  QTest::qWait(20);
  QCOMPARE(f.TabChildren(), QList<QMdiSubWindow*>{back});
}

void TabStripTest::clickTab_activatesItsChild() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, children));
  f.area().setActiveSubWindow(children.at(2));
  QTRY_COMPARE(f.ctrl().currentIndex(), 2);

  QTest::mouseClick(&f.ctrl(), Qt::LeftButton, {}, f.ctrl().tabRect(0).center());
  // Checked without waiting: the click itself must have activated the child. The wait that follows
  // then shows that no queued update moves the selection back.
  QCOMPARE(f.area().currentSubWindow(), children.at(0));
  QTest::qWait(20);
  QCOMPARE(f.ctrl().currentIndex(), 0);
  QCOMPARE(f.area().currentSubWindow(), children.at(0));
}

void TabStripTest::activatedChild_selectsItsTab() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, children));
  for (int i : {1, 0, 2}) {
    f.area().setActiveSubWindow(children.at(i));
    QTRY_COMPARE(f.ctrl().currentIndex(), i);
    QCOMPARE(f.area().currentSubWindow(), children.at(i));
  }
}

void TabStripTest::closingCurrentChild_leavesChoiceToArea() {
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  // In history order the area falls back to the window active before the closed one, which here
  // differs from the closed tab's right neighbour.
  f.area().setActivationOrder(QMdiArea::ActivationHistoryOrder);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, children));
  // Activated c, a, b: closing b leaves a as the area's choice, while a tab control on its
  // own would move to c, the tab right of b.
  for (int i : {2, 0, 1}) f.area().setActiveSubWindow(children.at(i));
  QTRY_COMPARE(f.ctrl().currentIndex(), 1);
  QPointer<QMdiSubWindow> closed = children.at(1);
  closed->close();
  QTRY_VERIFY(!closed);
  QTest::qWait(20);
  QCOMPARE(f.area().currentSubWindow(), children.at(0));
  QCOMPARE(f.ctrl().currentIndex(), 0);
}

void TabStripTest::closingCurrentChild_activatesItsNeighbour_data() {
  QTest::addColumn<int>("closed");
  QTest::addColumn<QStringList>("labels");
  // This index counts after the removal. Closing 2 of a, b, c leaves a, b with b at 1; closing 1
  // leaves a, c with c at 1; closing 0 leaves b, c with b at 0.
  QTest::addColumn<int>("current");
  QTest::newRow("rightmost: its left neighbour") << 2 << QStringList{QStringLiteral("a"), QStringLiteral("b")} << 1;
  QTest::newRow("middle: its right neighbour") << 1 << QStringList{QStringLiteral("a"), QStringLiteral("c")} << 1;
  QTest::newRow("first: its right neighbour") << 0 << QStringList{QStringLiteral("b"), QStringLiteral("c")} << 0;
}

// In creation order (the main frame's) the tab beside the closed one becomes current, never the
// first tab by wrapping round.
void TabStripTest::closingCurrentChild_activatesItsNeighbour() {
  QFETCH(int, closed);
  QFETCH(QStringList, labels);
  QFETCH(int, current);
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QList<QMdiSubWindow*> children;
  QVERIFY(f.AddChildren({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}, children));
  f.area().setActiveSubWindow(children.at(closed));
  QTRY_COMPARE(f.ctrl().currentIndex(), closed);
  // Attached once the starting activation has settled, so the spy records what the close causes
  // and not the setup.
  QSignalSpy activated(&f.area(), &QMdiArea::subWindowActivated);
  QPointer<QMdiSubWindow> gone = children.at(closed);
  gone->close();
  QTRY_VERIFY(!gone);
  QTest::qWait(20);
  QCOMPARE(f.Labels(), labels);
  QCOMPARE(f.ctrl().currentIndex(), current);
  QCOMPARE(f.area().currentSubWindow(), f.bar().TabChild(current));
  // Straight to the neighbour, without passing through another tab on the way.
  for (const QList<QVariant>& signal : activated) {
    // The signal carries null while no subwindow is active, which is allowed on the way; another
    // tab's window is not.
    const auto* child = signal.first().value<QMdiSubWindow*>();
    QVERIFY(child == nullptr || child == f.bar().TabChild(current));
  }
}

void TabStripTest::nextPrevTab_data() {
  QTest::addColumn<int>("children");
  QTest::addColumn<int>("start");
  QTest::addColumn<bool>("next");
  QTest::addColumn<int>("expected");
  QTest::newRow("next, one child") << 1 << 0 << true << 0;
  QTest::newRow("previous, one child") << 1 << 0 << false << 0;
  QTest::newRow("next, three children") << 3 << 0 << true << 1;
  // Steps wrap at both ends: back from 0 of three gives 2, and on from 2 gives 0. With one child,
  // both directions stay on 0.
  QTest::newRow("previous from the first") << 3 << 0 << false << 2;
  QTest::newRow("next from the last") << 3 << 2 << true << 0;
}

void TabStripTest::nextPrevTab() {
  QFETCH(int, children);
  QFETCH(int, start);
  QFETCH(bool, next);
  QFETCH(int, expected);
  Frame f;
  QCOMPARE(f.wnd.CreateTabBar(), 0);
  QStringList titles;
  for (int i = 0; i < children; ++i) titles.append(QString::number(i));
  QList<QMdiSubWindow*> windows;
  QVERIFY(f.AddChildren(titles, windows));
  f.area().setActiveSubWindow(windows.at(start));
  QTRY_COMPARE(f.ctrl().currentIndex(), start);

  next ? f.wnd.OnNextTab() : f.wnd.OnPrevTab();
  // The area must have switched when the command returns; the strip's current index may follow
  // through the event loop.
  QCOMPARE(f.area().currentSubWindow(), windows.at(expected));
  QTRY_COMPARE(f.ctrl().currentIndex(), expected);
}

void TabStripTest::drawnLabel_data() {
  QTest::addColumn<QString>("label");
  QTest::addColumn<QString>("drawn");
  const QString kanji = QStringLiteral("漢");  // two bytes
  const QString kana = QStringLiteral("ｶ");    // one byte
  const QString smile = QStringLiteral("\U0001F600");  // not in the code page: one byte of "?"
  QTest::newRow("empty") << QString() << QString();
  QTest::newRow("ASCII, 62 bytes") << Repeat(QStringLiteral("a"), 62) << Repeat(QStringLiteral("a"), 62);
  QTest::newRow("ASCII, 70 bytes") << Repeat(QStringLiteral("a"), 70) << Repeat(QStringLiteral("a"), 62);
  QTest::newRow("31 kanji fit exactly") << Repeat(kanji, 31) << Repeat(kanji, 31);
  QTest::newRow("32 kanji") << Repeat(kanji, 32) << Repeat(kanji, 31);
  // One byte plus 31 kanji makes 63. After 30 kanji the count is 61 and another would pass 62, so
  // the cut comes one byte short of the limit.
  QTest::newRow("62nd byte would split a kanji")
      << QStringLiteral("a") + Repeat(kanji, 31) << QStringLiteral("a") + Repeat(kanji, 30);
  QTest::newRow("half-width katakana, one byte each") << Repeat(kana, 70) << Repeat(kana, 62);
  // 59 + 1 + 2 is exactly 62, so the first kanji stays and the second is dropped.
  QTest::newRow("mixed") << Repeat(QStringLiteral("a"), 59) + kana + kanji + kanji
                         << Repeat(QStringLiteral("a"), 59) + kana + kanji;
  QTest::newRow("character outside the code page kept whole")
      << Repeat(QStringLiteral("a"), 61) + smile + QStringLiteral("bc") << Repeat(QStringLiteral("a"), 61) + smile;
  // Each character counts as two bytes, so 31 of the 40 remain, and they come back as the same
  // character rather than its code page counterpart.
  QTest::newRow("look-alike kept as written")
      << Repeat(QStringLiteral("〜"), 40) << Repeat(QStringLiteral("〜"), 31);
}

void TabStripTest::drawnLabel() {
  QFETCH(QString, label);
  QFETCH(QString, drawn);
  QCOMPARE(CTabBarCtrl::DrawnLabel(label), drawn);
}

void TabStripTest::paint_selectedBlueCentredOthersGreyAtBottom() {
  CTabBarCtrl ctrl;
  QFont font = QApplication::font();
  font.setPixelSize(20);
  ctrl.setFont(font);
  const QColor face(120, 200, 120);  // a button face no style draws with by itself
  QPalette palette = ctrl.palette();
  palette.setColor(QPalette::Button, face);
  ctrl.setPalette(palette);
  // Solid squares give large areas of unblended colour, so the ink box has clear edges to measure.
  const QString label = QStringLiteral("■■■■");
  ctrl.addTab(label);
  ctrl.addTab(label);
  ctrl.addTab(Repeat(QStringLiteral("W"), 70));
  ctrl.setCurrentIndex(0);
  ctrl.resize(ctrl.sizeHint());
  const QImage image = ctrl.grab().toImage();
  const QFontMetrics metrics(font);
  // Relative to the baseline: top() is negative for ink above it, so adding it to a baseline
  // position gives the ink's top row.
  const QRect ink = metrics.tightBoundingRect(label);

  const QRect selected = ctrl.tabRect(0);
  const QRect blue = InkBox(image, selected, [](QColor c) { return Near(c, QColor(0, 0, 255), 40); });
  QVERIFY(!blue.isEmpty());
  // Centres the whole text line, not the ink. In a tab 30 high with font height 24, ascent 20 and
  // ink top -17, the line starts at 3 and the ink at 3 + 20 - 17 = 6.
  const int lineTop = selected.top() + (selected.height() - metrics.height()) / 2;
  QVERIFY2(std::abs(blue.top() - (lineTop + metrics.ascent() + ink.top())) <= 2, "selected label centred vertically");
  QVERIFY(std::abs(blue.center().x() - selected.center().x()) <= 2);

  const QRect other = ctrl.tabRect(1);
  const QRect grey = InkBox(image, other, [](QColor c) { return Near(c, QColor(50, 50, 50), 30); });
  QVERIFY(!grey.isEmpty());
  // Here the baseline lies one descent above the tab's last row. With bottom 29, descent 4 and ink
  // bottom 1, the grey ends at 26.
  QVERIFY2(std::abs(grey.bottom() - (other.bottom() - metrics.descent() + ink.bottom())) <= 2,
           "other label at the bottom");
  QVERIFY(std::abs(grey.center().x() - other.center().x()) <= 2);
  QVERIFY(InkBox(image, selected, [](QColor c) { return Near(c, QColor(50, 50, 50), 30); }).isEmpty());

  // Below its top edge (lower for the tabs drawn lower) a tab is button face, beside the label.
  for (const QRect& tab : {selected, other}) {
    const int x = tab.left() + 4;
    // The first two rows must differ from the face and those from the fourth pixel down must equal
    // it. The two between are left unchecked because the edge's height depends on the tab.
    for (int y = tab.top(); y < tab.top() + 2; ++y) QVERIFY(image.pixelColor(x, y) != face);
    for (int y = tab.top() + 4; y <= tab.bottom(); ++y) QCOMPARE(image.pixelColor(x, y), face);
  }

  // The long label is drawn cut while its tab is measured from all of it.
  const QRect longTab = ctrl.tabRect(2);
  const QRect longInk = InkBox(image, longTab, [](QColor c) { return Near(c, QColor(50, 50, 50), 30); });
  QVERIFY(longTab.width() >= metrics.horizontalAdvance(Repeat(QStringLiteral("W"), 70)));
  QVERIFY(longInk.width() <= metrics.horizontalAdvance(Repeat(QStringLiteral("W"), 62)));
}

// In the browser layout a long label's tab is capped and its label elided inside it; a busy tab
// has its mark in the label's colour at the left; the current tab's close box and a middle
// click each ask to close their tab.
void TabStripTest::browserLayout_capsElidesMarksAndCloses() {
  CTabBarCtrl ctrl;
  ctrl.SetBrowserLayout(100);
  ctrl.addTab(Repeat(QStringLiteral("W"), 70));
  ctrl.addTab(QStringLiteral("ab"));
  ctrl.setCurrentIndex(0);
  ctrl.resize(ctrl.sizeHint());
  ctrl.show();
  QVERIFY(QTest::qWaitForWindowExposed(&ctrl));
  QCOMPARE(ctrl.tabRect(0).width(), 100);
  QVERIFY(ctrl.tabRect(1).width() < 100);

  // Grabs the control anew on each call, so it sees the state after the latest change.
  const auto blueIn = [&](const QRect& area) {
    return !InkBox(ctrl.grab().toImage(), area, [](QColor c) { return Near(c, QColor(0, 0, 255), 60); }).isEmpty();
  };
  const QRect tab = ctrl.tabRect(0);
  const QRect markArea(tab.left() + 2, tab.top() + 2, 10, tab.height() - 4);
  // Proves that the label leaves this area free, so blue found here once the tab is busy comes
  // from the mark.
  QVERIFY(!blueIn(markArea));
  ctrl.SetTabBusy(0, true);
  QVERIFY(ctrl.IsTabBusy(0));
  QVERIFY(blueIn(markArea));
  // The elided label stays clear of the close box, which is drawn in the label's colour.
  const QRect box = ctrl.CloseBoxRect(0);
  QVERIFY(tab.contains(box));
  QVERIFY(blueIn(box));
  QVERIFY(!ctrl.ShowsCloseBox(1));

  QSignalSpy closing(&ctrl, &QTabBar::tabCloseRequested);
  // Nothing is connected that removes a tab, so the request leaves both in place and index 1 is
  // still valid for the middle click.
  QTest::mouseClick(&ctrl, Qt::LeftButton, {}, box.center());
  QTest::mouseClick(&ctrl, Qt::MiddleButton, {}, ctrl.tabRect(1).center());
  QCOMPARE(closing.size(), 2);
  QCOMPARE(closing.at(0).at(0).toInt(), 0);
  QCOMPARE(closing.at(1).at(0).toInt(), 1);
  QCOMPARE(ctrl.currentIndex(), 0);  // neither click selected a tab
}

// Supplies main() with a QApplication and runs the class. The moc file is included below because a
// Q_OBJECT class defined in a .cpp needs its generated code in the same unit.
QTEST_MAIN(TabStripTest)
#include "tabstrip_test.moc"
