// The main window on the screen: offscreen, on one 1280x900 screen at scale factor 1.5 (853x600
// device-independent pixels), the real program's first window fits the screen, and its size,
// place and maximised state are kept across runs in data.ini.
#include "marvik/shell/app/application.h"
#include "marvik/shell/frame/mainframe.h"
#include "tests/shell/guitestsupport.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <string>

using marvik::test::CProgramFixture;
using marvik::test::WaitFor;

namespace {

// In device-independent pixels, the same units as the frame geometry it is compared with.
QRect Available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Closes the program's window as its close box does and returns data.ini with the site's
// address as {SITE}, ready for the next run.
std::string CloseAndKeepIni(CProgramFixture& program) {
  program.Frame().close();
  // Read only after the close, so that the placement saved on closing is in it.
  std::string ini = marvik::test::ReadFileBytes(program.DataDir() + "data.ini");
  const std::string site = program.Site().Url();
  // Each search starts again from the beginning and still ends, because the placeholder does not
  // contain the address. The address must not be empty, as an empty string is found every time.
  for (size_t at; (at = ini.find(site)) != std::string::npos;) ini.replace(at, site.size(), "{SITE}");
  return ini;
}

bool Shown(CMainFrame& frame) {
  // Visibility alone can come before the platform window is exposed. The handle is null until that
  // window is created, so it is tested before use.
  return WaitFor([&] {
    return frame.isVisible() && frame.windowHandle() != nullptr && frame.windowHandle()->isExposed();
  });
}

}  // namespace

class WindowTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void screenIsTheScaledOne();
  void firstWindowFitsTheScreen();
  void sizePlaceAndStateAreKeptAcrossRuns();
  // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
  // each row.
  void storedPlacementOffTheScreenIsBroughtOnIt_data();
  void storedPlacementOffTheScreenIsBroughtOnIt();
};

void WindowTest::screenIsTheScaledOne() {
  // 1280 / 1.5 is 853.3, kept as 853, and 900 / 1.5 is 600. If this fails, the scale factor did
  // not take effect and the other tests run on a different screen.
  QCOMPARE(QGuiApplication::primaryScreen()->geometry().size(), QSize(853, 600));
}

void WindowTest::firstWindowFitsTheScreen() {
  CProgramFixture program;
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(Shown(frame));
  // The frame geometry includes the title bar and borders, so these must fit as well.
  QVERIFY2(Available().contains(frame.frameGeometry()),
           qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.frameGeometry().x()).arg(frame.frameGeometry().y())
                          .arg(frame.frameGeometry().width()).arg(frame.frameGeometry().height())));
}

// Three runs hand data.ini on: the first stores a normal placement, the second restores it and
// maximises, the third starts maximised.
void WindowTest::sizePlaceAndStateAreKeptAcrossRuns() {
  std::string ini;
  {
    CProgramFixture program;
    QVERIFY(program.Start());
    CMainFrame& frame = program.Frame();
    QVERIFY(Shown(frame));
    frame.resize(600, 400);
    frame.move(40, 30);
    // The window system may apply a resize or move later; closing before both have arrived could
    // store the old placement.
    QVERIFY(WaitFor([&] { return frame.size() == QSize(600, 400) && frame.pos() == QPoint(40, 30); }));
    ini = CloseAndKeepIni(program);
  }
  QVERIFY(ini.find("BrowseSizeX=600\r\n") != std::string::npos);
  QVERIFY(ini.find("BrowseSizeY=400\r\n") != std::string::npos);
  // Matched as one string, so the three keys must follow the section header directly and in this
  // order.
  QVERIFY(ini.find("[Window]\r\nLeft=40\r\nTop=30\r\nMaximized=0\r\n") != std::string::npos);
  {
    CProgramFixture program(ini);
    QVERIFY(program.Start());
    CMainFrame& frame = program.Frame();
    QVERIFY(Shown(frame));
    QCOMPARE(frame.size(), QSize(600, 400));
    QCOMPARE(frame.pos(), QPoint(40, 30));
    QVERIFY(!frame.isMaximized());
    // Maximised only after the restored placement has been checked, so 600x400 is the normal size
    // that has to survive beside Maximized=1.
    frame.showMaximized();
    QVERIFY(WaitFor([&] { return frame.isMaximized(); }));
    ini = CloseAndKeepIni(program);
  }
  QVERIFY(ini.find("Maximized=1\r\n") != std::string::npos);
  QVERIFY(ini.find("BrowseSizeX=600\r\n") != std::string::npos);  // the size to go back to
  {
    CProgramFixture program(ini);
    QVERIFY(program.Start());
    CMainFrame& frame = program.Frame();
    QVERIFY(Shown(frame));
    QVERIFY(frame.isMaximized());
    // While maximised, size() is the maximised one; the normal geometry tells what leaving that
    // state would restore.
    QCOMPARE(frame.normalGeometry().size(), QSize(600, 400));
    QVERIFY(Available().contains(frame.frameGeometry()));
  }
}

void WindowTest::storedPlacementOffTheScreenIsBroughtOnIt_data() {
  QTest::addColumn<QString>("window");
  // Both sides exceed the 853x600 screen, so moving the window is not enough and it has to shrink.
  QTest::newRow("larger than the screen") << QStringLiteral("BrowseSizeX=1600\r\nBrowseSizeY=1200\r\n");
  QTest::newRow("beyond the right edge")
      << QStringLiteral("BrowseSizeX=500\r\nBrowseSizeY=300\r\n[Window]\r\nLeft=2000\r\nTop=100\r\n");
  // With a height of 300, a top of -400 puts the bottom edge near -100, wholly off the screen.
  QTest::newRow("above the top")
      << QStringLiteral("BrowseSizeX=500\r\nBrowseSizeY=300\r\n[Window]\r\nLeft=10\r\nTop=-400\r\n");
  QTest::newRow("not numbers") << QStringLiteral("BrowseSizeX=wide\r\nBrowseSizeY=\r\n[Window]\r\nLeft=x\r\nTop=y\r\n");
}

void WindowTest::storedPlacementOffTheScreenIsBroughtOnIt() {
  QFETCH(QString, window);
  // The section header comes from here, so each row starts with size keys and opens [Window]
  // itself if it needs a position.
  CProgramFixture program(CProgramFixture::DefaultDataIni() + "[WindowSize]\r\n" + window.toStdString());
  QVERIFY(program.Start());
  CMainFrame& frame = program.Frame();
  QVERIFY(Shown(frame));
  QVERIFY(Available().contains(frame.frameGeometry()));
}

// The offscreen platform is given one 1280x900 screen, shown at scale factor 1.5.
int main(int argc, char** argv) {
  // Declared first so that it outlives the test run that uses the screen file.
  marvik::test::CTempDir config;
  const std::string screens = config.File("screens.json");
  marvik::test::WriteFileBytes(
      screens, R"({"screens": [{"name": "screen", "x": 0, "y": 0, "width": 1280, "height": 900, "logicalDpi": 96,
                   "logicalBaseDpi": 96, "dpr": 1}]})");
  // Both variables must be set before the application object exists, as Qt reads them when it
  // starts. The file's own dpr is 1, which leaves the scaling to QT_SCALE_FACTOR alone.
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str());
  qputenv("QT_SCALE_FACTOR", "1.5");
  return marvik::test::RunGuiTests(argc, argv, [](int count, char** values) {
    WindowTest test;
    return QTest::qExec(&test, count, values);
  });
}

#include "window_test.moc"
